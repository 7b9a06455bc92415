/*
 * Turns the elements of a request body into one byte stream. Prepare comes first: it opens files,
 * takes the pipe getters and reports through its callback once each data pipe has announced its
 * size or failed. Read then drains the elements in order, tracking its place in current_ and in
 * each element's own counter, and Rewind resets both when the body can be sent again. Getter
 * answers and pipe signals arrive through weak pointers, so late ones are dropped once the reader
 * is gone.
 */
#include "engine/net/upload_body_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/receiver.h"
#include "engine/net/net_errors.h"

namespace net {

namespace {

// A getter in this process runs its answer on its own sequence: the answer is brought back to the reader's.
template <typename... Args>
base::OnceCallback<void(Args...)> OnThisSequence(base::OnceCallback<void(Args...)> callback) {
  return base::BindOnce([](scoped_refptr<base::SequencedTaskRunner> runner, base::OnceCallback<void(Args...)> callback,
                           Args... args) { runner->PostTask(base::BindOnce(std::move(callback), args...)); },
                        base::SequencedTaskRunner::CurrentDefaultHandle::Get(), std::move(callback));
}

}  // namespace

struct UploadBodyReader::Element {
  DataElement::Kind kind;
  // Points into the body rather than copying it; the reader's reference keeps the body alive, but
  // its elements must not change while reading.
  const std::vector<uint8_t>* bytes = nullptr;
  base::File file;
  uint64_t file_offset = 0;
  // Bytes of a bytes, file or data-pipe element; unknown (nullopt) for a chunked pipe until its size answer.
  std::optional<uint64_t> length;
  uint64_t read = 0;
  ipc::Remote<DataPipeGetter> getter;
  ipc::Remote<ChunkedDataPipeGetter> chunked_getter;
  ipc::DataPipeConsumerHandle pipe;
  bool pipe_ended = false;
  int status = OK;
};

UploadBodyReader::UploadBodyReader(scoped_refptr<ResourceRequestBody> body) : body_(std::move(body)) {}

UploadBodyReader::~UploadBodyReader() = default;

void UploadBodyReader::Prepare(base::OnceCallback<void(int)> ready) {
  ready_ = std::move(ready);
  ++sizes_pending_;  // held until every element is set up, so that no answer completes the preparation early
  for (DataElement& data : body_->elements()) {
    auto element = std::make_unique<Element>();
    element->kind = data.kind();
    const size_t index = elements_.size();
    switch (data.kind()) {
      case DataElement::Kind::kBytes:
        element->bytes = &data.bytes().bytes;
        element->length = data.bytes().bytes.size();
        break;
      case DataElement::Kind::kFile: {
        base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
        const DataElement::File& file = data.file();
        element->file = base::File(file.path, base::File::FLAG_OPEN | base::File::FLAG_READ);
        const int64_t file_size = element->file.IsValid() ? element->file.GetLength() : -1;
        // An offset equal to the file size passes and gives an empty element.
        if (file_size < 0 || file.offset > static_cast<uint64_t>(file_size)) {
          error_ = ERR_FILE_NOT_FOUND;
          break;
        }
        element->file_offset = file.offset;
        // In a 100-byte file, offset 10 with kToEndOfFile gives 90, while a requested length of 20
        // stays 20.
        element->length = std::min<uint64_t>(file.length, static_cast<uint64_t>(file_size) - file.offset);
        break;
      }
      case DataElement::Kind::kDataPipe: {
        ipc::DataPipeProducerHandle producer;
        ipc::CreateDataPipe(nullptr, producer, element->pipe);
        element->getter.Bind(data.TakeDataPipeGetter());
        ++sizes_pending_;
        // A getter that goes away unanswered counts as a failed answer; otherwise sizes_pending_
        // would never reach zero and the ready callback would not run.
        element->getter.set_disconnect_handler(
            base::BindOnce(&UploadBodyReader::OnPipeSize, weak_factory_.GetWeakPtr(), index, ERR_FAILED, 0));
        element->getter->Read(std::move(producer), OnThisSequence(base::BindOnce(&UploadBodyReader::OnPipeSize,
                                                                                 weak_factory_.GetWeakPtr(), index)));
        break;
      }
      case DataElement::Kind::kChunkedDataPipe: {
        ipc::DataPipeProducerHandle producer;
        ipc::CreateDataPipe(nullptr, producer, element->pipe);
        element->chunked_getter.Bind(data.TakeChunkedDataPipeGetter());
        element->chunked_getter.set_disconnect_handler(
            base::BindOnce(&UploadBodyReader::OnChunkedSize, weak_factory_.GetWeakPtr(), ERR_FAILED, 0));
        // The size is asked first: its answer may come only after the last byte.
        element->chunked_getter->GetSize(
            OnThisSequence(base::BindOnce(&UploadBodyReader::OnChunkedSize, weak_factory_.GetWeakPtr())));
        element->chunked_getter->StartReading(std::move(producer));
        // Marks the total as unknown. sizes_pending_ is not raised here, so preparation does not
        // wait for a chunked pipe's size.
        size_ = -1;
        break;
      }
    }
    if (element->pipe.is_valid()) {
      element->pipe.SetReadableCallback(
          base::BindRepeating(&UploadBodyReader::OnPipeReadable, weak_factory_.GetWeakPtr()));
    }
    elements_.push_back(std::move(element));
  }
  --sizes_pending_;
  MaybeReady();
}

// Both the answer and the disconnect handler lead here; whichever comes first settles the element,
// so it lowers sizes_pending_ just once.
void UploadBodyReader::OnPipeSize(size_t index, int32_t status, uint64_t size) {
  Element& element = *elements_[index];
  if (element.length || element.status != OK) return;  // the answer came; the getter's later close says nothing
  if (status != OK) {
    element.status = status;
    error_ = status;
  } else {
    element.length = size;
  }
  --sizes_pending_;
  MaybeReady();
}

void UploadBodyReader::OnChunkedSize(int32_t status, uint64_t size) {
  for (auto& element : elements_) {
    if (element->kind != DataElement::Kind::kChunkedDataPipe || element->length || element->status != OK) continue;
    if (status != OK) {
      element->status = status;
    } else {
      element->length = size;
    }
  }
  // The pipe may already have ended, leaving Read at kWait with no further pipe signal to come, so
  // the size answer has to wake the caller itself.
  OnPipeReadable();
}

void UploadBodyReader::MaybeReady() {
  if (sizes_pending_ > 0 || !ready_) return;
  // Every element has a length past this test: a failed one has set error_, and a chunked pipe has
  // made size_ negative.
  if (error_ == OK && size_ >= 0) {
    for (const auto& element : elements_) size_ += static_cast<int64_t>(*element->length);
  }
  std::move(ready_).Run(error_);
}

void UploadBodyReader::OnPipeReadable() {
  if (on_readable_) on_readable_.Run();
}

size_t UploadBodyReader::ReadPipe(Element& element, std::span<char> buffer, State* state) {
  if (!element.pipe_ended) {
    size_t read = 0;
    const ipc::Result result =
        element.pipe.ReadData(std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()), &read);
    if (result == ipc::Result::kOk) {
      element.read += read;
      // More bytes than announced fail the body, for example 12 read where the length says 10.
      if (element.length && element.read > *element.length) {
        error_ = ERR_FAILED;
        *state = State::kError;
        return 0;
      }
      *state = State::kData;
      return read;
    }
    if (result == ipc::Result::kShouldWait) {
      // A data pipe whose bytes are all in is done without waiting for its producer to close.
      if (element.length && element.read == *element.length) {
        *state = State::kEnd;
        return 0;
      }
      *state = State::kWait;
      return 0;
    }
    // Any other result is taken as the end of the pipe; the flag sends later calls straight to the
    // length check.
    element.pipe_ended = true;
  }
  // The end counts only when a known length is met: 8 bytes of an announced 10 is an error. A
  // failure status from the getter takes precedence over the general one.
  if (element.status != OK || (element.length && element.read != *element.length)) {
    error_ = element.status != OK ? element.status : ERR_FAILED;
    *state = State::kError;
    return 0;
  }
  // A chunked pipe ended before its size answer: the answer says whether the body is whole.
  *state = element.length ? State::kEnd : State::kWait;
  return 0;
}

// Hands out bytes of at most one element per call, passing over finished ones without returning.
// The buffer must not be empty, since zero bytes copied from memory or wanted from a file are
// taken as the element's end. kWait and kError leave current_ in place, so the next call returns
// to the same element.
size_t UploadBodyReader::Read(std::span<char> buffer, State* state) {
  while (current_ < elements_.size()) {
    Element& element = *elements_[current_];
    size_t read = 0;
    State element_state = State::kEnd;
    switch (element.kind) {
      case DataElement::Kind::kBytes: {
        read = std::min<size_t>(buffer.size(), element.bytes->size() - element.read);
        std::memcpy(buffer.data(), element.bytes->data() + element.read, read);
        element.read += read;
        element_state = read > 0 ? State::kData : State::kEnd;
        break;
      }
      case DataElement::Kind::kFile: {
        // Capped by the length fixed in Prepare, so bytes appended to the file since then are not
        // sent.
        const size_t wanted = std::min<uint64_t>(buffer.size(), *element.length - element.read);
        if (wanted == 0) break;
        base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
        const int got = element.file.Read(static_cast<int64_t>(element.file_offset + element.read), buffer.data(),
                                          static_cast<int>(wanted));
        if (got <= 0) {
          // The file changed under the request.
          error_ = ERR_FAILED;
          element_state = State::kError;
          break;
        }
        read = static_cast<size_t>(got);
        element.read += read;
        element_state = State::kData;
        break;
      }
      case DataElement::Kind::kDataPipe:
      case DataElement::Kind::kChunkedDataPipe:
        read = ReadPipe(element, buffer, &element_state);
        break;
    }
    if (element_state == State::kEnd) {
      ++current_;
      continue;
    }
    position_ += read;
    *state = element_state;
    return read;
  }
  *state = State::kEnd;
  return 0;
}

// Once bytes were handed out, a pipe element anywhere in the body, even one not yet reached,
// refuses the rewind, since bytes taken from a pipe cannot be read again. Files are read at
// explicit offsets, so resetting the counters is enough.
bool UploadBodyReader::Rewind() {
  if (position_ == 0) return true;
  for (const auto& element : elements_) {
    if (element->pipe.is_valid() || element->pipe_ended) return false;
  }
  for (auto& element : elements_) element->read = 0;
  current_ = 0;
  position_ = 0;
  return true;
}

}  // namespace net
