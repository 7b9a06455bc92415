/*
 * Feeds a request body of initially unknown length to script, one view at a time. Read tries the
 * pipe at once through ReadInto and, when nothing is there, parks view and promise until
 * OnPipeReadable tries again. The total size arrives separately through OnSize, before or after
 * the data. The body is done when bytes_read_ equals total_size_, and a nonzero status_ fails the
 * reads that follow.
 */
#include "src/binding/chunked_body_reader.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/net/net_errors.h"
#include "src/binding/locker.h"

namespace binding {

namespace {

// Keeps a count within 32 bits, since Settle hands it to script as a uint32_t.
constexpr uint64_t kLargestRead = 0xFFFFFFFFu;

// The bytes a view covers, or an empty span for a detached buffer.
std::span<uint8_t> BytesOf(v8::Local<v8::ArrayBufferView> view) {
  size_t length = view->ByteLength();
  if (length == 0) return {};
  uint8_t* data = static_cast<uint8_t*>(view->Buffer()->GetBackingStore()->Data());
  return std::span<uint8_t>(data + view->ByteOffset(), length);
}

}  // namespace

v8::Local<v8::Object> ChunkedBodyReader::Create(v8::Isolate* isolate, scoped_refptr<net::ResourceRequestBody> body,
                                                size_t element_index) {
  auto* reader = new ChunkedBodyReader(isolate, std::move(body), element_index);
  v8::Local<v8::Object> wrapper;
  if (!reader->GetWrapper(isolate).ToLocal(&wrapper)) {
    // No wrapper means no other owner.
    delete reader;
    return {};
  }
  return wrapper;
}

// The index has to name a chunked element of the body; Start uses it on the first read, not here.
ChunkedBodyReader::ChunkedBodyReader(v8::Isolate* isolate, scoped_refptr<net::ResourceRequestBody> body,
                                     size_t element_index)
    : isolate_(isolate), body_(std::move(body)), element_index_(element_index) {
  DCHECK_ON_MAIN_THREAD();
}

ChunkedBodyReader::~ChunkedBodyReader() = default;

gin::ObjectTemplateBuilder ChunkedBodyReader::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::ObjectTemplateBuilder(isolate, kTypeName).SetMethod("read", &ChunkedBodyReader::Read);
}

v8::Local<v8::Promise> ChunkedBodyReader::Read(v8::Isolate* isolate, v8::Local<v8::ArrayBufferView> view) {
  Promise<uint32_t> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (waiting_promise_) {
    // The waiting read keeps its view and its promise.
    promise.RejectWithErrorMessage(net::ErrorToString(net::ERR_FAILED));
    return handle;
  }
  int64_t result = ReadInto(view);
  // ReadInto has already stored the view, and OnPipeReadable needs view and promise together.
  if (result == net::ERR_IO_PENDING) {
    waiting_promise_.emplace(std::move(promise));
  } else {
    Settle(std::move(promise), result);
  }
  return handle;
}

void ChunkedBodyReader::Start() {
  // Set before any step that can fail, so a failed start is not tried again; later reads get the
  // stored status_.
  started_ = true;
  net::DataElement& element = body_->elements()[element_index_];
  ipc::PendingRemote<net::ChunkedDataPipeGetter> getter = element.TakeChunkedDataPipeGetter();
  if (!getter.is_valid()) {
    status_ = net::ERR_FAILED;  // another reader took it
    return;
  }
  getter_.Bind(std::move(getter));
  getter_.set_disconnect_handler(base::BindOnce(&ChunkedBodyReader::OnGetterGone, weak_factory_.GetWeakPtr()));
  getter_->GetSize(base::BindOnce(&ChunkedBodyReader::OnSize, weak_factory_.GetWeakPtr()));

  ipc::DataPipeProducerHandle producer;
  if (ipc::CreateDataPipe(nullptr, producer, consumer_) != ipc::Result::kOk) {
    status_ = net::ERR_INSUFFICIENT_RESOURCES;
    producer.reset();
    consumer_.reset();
    return;
  }
  getter_->StartReading(std::move(producer));
  watcher_.Watch(&consumer_, base::BindRepeating(&ChunkedBodyReader::OnPipeReadable, weak_factory_.GetWeakPtr()));
}

int64_t ChunkedBodyReader::ReadInto(v8::Local<v8::ArrayBufferView> view) {
  if (!started_) Start();
  // An earlier failure wins over bytes still in the pipe.
  if (status_ != 0) return status_;
  if (total_size_ && bytes_read_ == *total_size_) {
    done_ = true;
    return 0;
  }
  std::span<uint8_t> bytes = BytesOf(view);
  uint64_t wanted = std::min<uint64_t>(bytes.size(), kLargestRead);
  // With a total of 10 and 8 bytes read, a view of 4 bytes takes 2 at most.
  if (total_size_) wanted = std::min(wanted, *total_size_ - bytes_read_);

  size_t count = 0;
  // A pipe end that is already reset is treated like one the writer closed.
  ipc::Result result =
      consumer_.is_valid() ? consumer_.ReadData(bytes.first(wanted), &count) : ipc::Result::kFailedPrecondition;
  if (result == ipc::Result::kOk) {
    bytes_read_ += count;
    if (total_size_ && bytes_read_ == *total_size_) done_ = true;
    return static_cast<int64_t>(count);
  }

  // Stored for both ways of waiting: for more data, or for the size after the pipe has closed.
  waiting_view_.Reset(isolate_, view);
  waiting_length_ = bytes.size();
  if (result == ipc::Result::kShouldWait) {
    watcher_.Arm();
    return net::ERR_IO_PENDING;
  }
  // The writer closed the pipe.
  if (total_size_) {
    // The total was not reached, or the check at the top would have returned 0, so the writer
    // stopped early.
    waiting_view_.Reset();
    status_ = net::ERR_FAILED;
    return status_;
  }
  // Whether that was the end, the size answer decides.
  watcher_.Cancel();
  // OnSize takes the invalid consumer as the sign that no more bytes will come.
  consumer_.reset();
  return net::ERR_IO_PENDING;
}

void ChunkedBodyReader::OnPipeReadable() {
  if (waiting_view_.IsEmpty() || !waiting_promise_) return;
  Locker locker(isolate_);
  v8::HandleScope scope(isolate_);
  v8::Local<v8::ArrayBufferView> view = waiting_view_.Get(isolate_);
  // Emptied before the retry, as ReadInto stores the view again if it has to go on waiting.
  waiting_view_.Reset();
  int64_t result;
  // A view that waited with 1024 bytes and is now detached reports 0 and fails; one that grew is
  // read into as usual.
  if (view->ByteLength() < waiting_length_) {
    // Detached or shrunk while it waited: never written.
    status_ = net::ERR_FAILED;
    result = status_;
  } else {
    result = ReadInto(view);
  }
  // The promise stays parked together with the view.
  if (result == net::ERR_IO_PENDING) return;
  Promise<uint32_t> promise = std::move(*waiting_promise_);
  // Cleared before settling; otherwise Read would reject the script's next call as a second
  // waiting read.
  waiting_promise_.reset();
  Settle(std::move(promise), result);
}

void ChunkedBodyReader::OnSize(int32_t status, uint64_t size) {
  if (status_ != 0) return FinishWaitingRead();  // the first failure stays
  status_ = status;
  if (status == 0) {
    // For a size of 10: 10 bytes read means done, 12 means failure, and 6 means failure only if
    // the pipe has closed. With 6 and an open pipe a waiting read just goes on.
    total_size_ = size;
    if (bytes_read_ == size) done_ = true;
    if (bytes_read_ > size) status_ = net::ERR_FAILED;
    // The writer already closed the pipe before writing everything it announced.
    if (!done_ && status_ == 0 && !consumer_.is_valid()) status_ = net::ERR_FAILED;
  }
  FinishWaitingRead();
}

void ChunkedBodyReader::OnGetterGone() {
  // Once the size is known the getter is no longer needed, as the pipe brings the rest. Without it
  // the end of the body could not be told.
  if (status_ == 0 && !total_size_) status_ = net::ERR_FAILED;
  FinishWaitingRead();
}

void ChunkedBodyReader::FinishWaitingRead() {
  // Does nothing while the outcome is open or no read waits; in the latter case the next Read
  // reports the outcome itself.
  if (!waiting_promise_ || !(done_ || status_ != 0)) return;
  watcher_.Cancel();
  consumer_.reset();
  waiting_view_.Reset();
  getter_.reset();
  Promise<uint32_t> promise = std::move(*waiting_promise_);
  waiting_promise_.reset();
  Locker locker(isolate_);
  v8::HandleScope scope(isolate_);
  // status_ is 0 when the body is done, so the read resolves with 0 as the end mark; otherwise it
  // carries the error.
  Settle(std::move(promise), status_);
}

void ChunkedBodyReader::Settle(Promise<uint32_t> promise, int64_t result) {
  // Counts are 0 or more and network errors are negative, so the sign tells them apart.
  if (result < 0) {
    promise.RejectWithErrorMessage(net::ErrorToString(static_cast<int>(result)));
  } else {
    promise.Resolve(static_cast<uint32_t>(result));
  }
}

}  // namespace binding
