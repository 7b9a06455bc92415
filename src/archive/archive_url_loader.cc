#include "src/archive/archive_url_loader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file.h"
#include "engine/base/files/file_path.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/time.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_producer.h"
#include "engine/ipc/file_data_source.h"
#include "engine/ipc/filtered_data_source.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url.h"
#include "engine/net/file_url_loader.h"
#include "engine/net/http_byte_range.h"
#include "engine/net/mime_util.h"
#include "engine/net/net_errors.h"
#include "src/archive/app_archive.h"
#include "src/archive/archive_integrity_validator.h"
#include "src/archive/archive_path.h"
#include "src/archive/entry_info.h"
#include "src/archive/shared_archive.h"

namespace archive {
namespace {

// The first read: enough to sniff a type, and all of most small files.
constexpr uint64_t kFirstReadLength = 1024;
// Far more than the first read, so that the first read's bytes always fit into a new pipe at once.
constexpr uint32_t kPipeCapacity = 256 * 1024;
static_assert(kPipeCapacity >= kFirstReadLength);
// Bytes read at a time when skipping to the start of a range.
constexpr size_t kSkipChunk = 64 * 1024;

int NetErrorForReadFailure(ipc::Result result) {
  switch (result) {
    case ipc::Result::kAborted:
      return net::ERR_ABORTED;
    case ipc::Result::kResourceExhausted:
      return net::ERR_INSUFFICIENT_RESOURCES;
    case ipc::Result::kNotFound:
      return net::ERR_FILE_NOT_FOUND;
    case ipc::Result::kPermissionDenied:
      return net::ERR_ACCESS_DENIED;
    default:
      return net::ERR_FAILED;
  }
}

// Shows every byte read to the validator, and ends its stream when the reading reaches the end of the range.
// A failed read ends the request with an error, so the validator is not asked to finish then.
class IntegrityFilter : public ipc::FilteredDataSource::Filter {
 public:
  IntegrityFilter(IntegrityRecord record, base::File file) : validator_(std::move(record), std::move(file)) {}

  ArchiveIntegrityValidator& validator() { return validator_; }

  void OnRead(std::span<const uint8_t> bytes) override { validator_.OnBytesRead(bytes); }
  void OnDone(ipc::Result result) override {
    if (result == ipc::Result::kOk) validator_.OnReadingDone();
  }

 private:
  ArchiveIntegrityValidator validator_;
};

// One request, on its worker sequence. Owns itself: it lives until the client has been told how the request
// ended and the loader pipe is gone.
class Loader : public net::UrlLoader {
 public:
  Loader(ipc::PendingReceiver<net::UrlLoader> loader, ipc::PendingRemote<net::UrlLoaderClient> client,
         scoped_refptr<net::HttpResponseHeaders> headers)
      : pending_receiver_(std::move(loader)), pending_client_(std::move(client)), headers_(std::move(headers)) {
    head_.request_start = head_.response_start = base::TimeTicks::Now();
    head_.headers = headers_;
  }

  void Start(const net::ResourceRequest& request);

  // This loader never redirects and always reads at full speed.
  void FollowRedirect(std::vector<std::string>, net::HttpRequestHeaders) override {}
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

 private:
  ~Loader() override = default;

  // Reads exactly `length` bytes at `offset` (from the entry's start) through the source and drops them, so that
  // the validator sees them. A net error code, or OK.
  int ReadAndDiscard(uint64_t offset, uint64_t length);

  void OnFileWritten(ipc::Result result);
  void Complete(const net::UrlLoaderCompletionStatus& status);
  void CompleteWithError(int error) { Complete(net::UrlLoaderCompletionStatus(error)); }
  void OnPipeClosed();
  void DeleteIfDone();

  ipc::PendingReceiver<net::UrlLoader> pending_receiver_;
  ipc::PendingRemote<net::UrlLoaderClient> pending_client_;
  ipc::Receiver<net::UrlLoader> receiver_{this};
  ipc::Remote<net::UrlLoaderClient> client_;
  const scoped_refptr<net::HttpResponseHeaders> headers_;
  net::UrlResponseHead head_;

  // What the body is read through: the file source, behind the integrity filter when the entry has a record.
  std::unique_ptr<ipc::DataSource> source_;
  ipc::FileDataSource* file_source_ = nullptr;
  IntegrityFilter* integrity_ = nullptr;
  std::unique_ptr<ipc::DataPipeProducer> producer_;
  int64_t total_bytes_to_send_ = 0;
};

void Loader::Start(const net::ResourceRequest& request) {
  base::FilePath path;
  if (!net::FileUrlToFilePath(request.url, &path)) return CompleteWithError(net::ERR_FAILED);

  base::FilePath archive_path;
  base::FilePath inner_path;
  if (!SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/false)) {
    net::CreateFileUrlLoader(request, std::move(pending_receiver_), std::move(pending_client_), headers_);
    delete this;
    return;
  }

  client_.Bind(std::move(pending_client_));
  receiver_.Bind(std::move(pending_receiver_));
  receiver_.set_disconnect_handler(base::BindOnce(&Loader::OnPipeClosed, base::Unretained(this)));

  const scoped_refptr<AppArchive> archive = OpenSharedArchive(archive_path);
  EntryInfo entry;
  if (!archive || !archive->FindFile(inner_path, &entry)) return CompleteWithError(net::ERR_FILE_NOT_FOUND);
  // Ranges past the first read complete block 0 from the first read's end, which needs blocks at least as long
  // as that read; the packer writes 4 MiB blocks.
  if (entry.integrity && entry.integrity->block_size < kFirstReadLength) return CompleteWithError(net::ERR_FAILED);

  base::FilePath file_path = archive_path;
  uint64_t entry_offset = entry.offset;
  if (entry.unpacked) {
    if (!archive->ExtractToDisk(inner_path, &file_path)) return CompleteWithError(net::ERR_FILE_NOT_FOUND);
    entry_offset = 0;
  }
  const uint64_t entry_size = entry.size;

  ipc::DataPipeOptions options;
  options.capacity_bytes = kPipeCapacity;
  ipc::DataPipeProducerHandle producer;
  ipc::DataPipeConsumerHandle consumer;
  if (ipc::CreateDataPipe(&options, producer, consumer) != ipc::Result::kOk) return CompleteWithError(net::ERR_FAILED);

  base::File file(file_path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (!file.IsValid()) {
    return CompleteWithError(NetErrorForReadFailure(ipc::FileDataSource::ResultForFileError(file.error_details())));
  }
  auto file_source = std::make_unique<ipc::FileDataSource>(file.Duplicate());
  file_source_ = file_source.get();
  // Reads before the stream count from the entry's start and stay inside the entry, so a file cut short reads
  // as a failure rather than as the entry's end.
  file_source_->SetRange(entry_offset, entry_offset + entry_size);
  if (entry.integrity) {
    auto filter = std::make_unique<IntegrityFilter>(*entry.integrity, std::move(file));
    integrity_ = filter.get();
    source_ = std::make_unique<ipc::FilteredDataSource>(std::move(file_source), std::move(filter));
  } else {
    source_ = std::move(file_source);
  }

  const uint64_t first_read_length = std::min(entry_size, kFirstReadLength);
  std::vector<uint8_t> first_bytes(first_read_length, 0);
  const ipc::DataSource::ReadResult first_read = source_->Read(0, first_bytes);
  if (first_read.result != ipc::Result::kOk) return CompleteWithError(NetErrorForReadFailure(first_read.result));
  if (first_read.bytes_read != first_read_length) return CompleteWithError(net::ERR_FAILED);
  uint64_t bytes_given = first_read_length;

  int64_t first = 0;
  if (!net::GetRequestedByteRange(request.headers, static_cast<int64_t>(entry_size), &first, &total_bytes_to_send_)) {
    return CompleteWithError(net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE);
  }
  head_.content_length = total_bytes_to_send_;
  const uint64_t range_start = static_cast<uint64_t>(first);
  const uint64_t total = static_cast<uint64_t>(total_bytes_to_send_);

  uint64_t position = 0;   // where the stream starts, from the entry's start
  uint64_t remaining = 0;  // bytes the stream still has to send
  std::vector<uint8_t> first_slice;
  if (range_start < first_read_length) {
    const uint64_t count = std::min(total, first_read_length - range_start);
    first_slice.assign(first_bytes.begin() + static_cast<ptrdiff_t>(range_start),
                       first_bytes.begin() + static_cast<ptrdiff_t>(range_start + count));
    position = first_read_length;
    remaining = total - count;
  } else {
    position = range_start;
    remaining = total;
    if (entry.integrity && range_start >= entry.integrity->block_size) {
      const uint64_t rest_of_block = entry.integrity->block_size - kFirstReadLength;
      if (const int error = ReadAndDiscard(kFirstReadLength, rest_of_block); error != net::OK) {
        return CompleteWithError(error);
      }
      bytes_given += rest_of_block;
    }
  }

  if (!net::GetMimeTypeFromFile(path, &head_.mime_type)) {
    head_.mime_type =
        net::SniffMimeType(std::string_view(reinterpret_cast<const char*>(first_bytes.data()), first_bytes.size()));
    head_.did_mime_sniff = true;
  }
  if (headers_) headers_->SetHeader(net::HttpResponseHeaders::kContentType, head_.mime_type);

  if (!first_slice.empty()) {
    size_t written = 0;
    const ipc::Result result = producer.WriteData(first_slice, &written);
    if (result != ipc::Result::kOk) return OnFileWritten(result);
    // The pipe is new and larger than the first read, so nothing can be left over.
    CHECK_EQ(written, first_slice.size());
  }
  client_->OnReceiveResponse(std::move(head_), std::move(consumer), std::nullopt);

  if (remaining == 0) {
    if (integrity_) {
      integrity_->validator().SetReadWindow(entry_offset + position, bytes_given, entry_offset + entry_size);
      // Every byte served came from the first read: the blocks it touched are checked here, before the request
      // is reported complete.
      integrity_->validator().OnReadingDone();
    }
    return OnFileWritten(ipc::Result::kOk);
  }

  if (entry.integrity) {
    const uint64_t block_size = entry.integrity->block_size;
    const uint64_t block = position / block_size;
    CHECK_LE(block, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
    integrity_->validator().StartAtBlock(static_cast<int32_t>(block));
    const uint64_t skip_start = block > 0 ? block * block_size : kFirstReadLength;
    const uint64_t skip = position - skip_start;
    if (skip > 0) {
      if (const int error = ReadAndDiscard(skip_start, skip); error != net::OK) return CompleteWithError(error);
      bytes_given += skip;
    }
  }

  file_source_->SetRange(entry_offset + position, entry_offset + position + remaining);
  if (integrity_) {
    integrity_->validator().SetReadWindow(entry_offset + position, bytes_given, entry_offset + entry_size);
  }
  producer_ = std::make_unique<ipc::DataPipeProducer>(std::move(producer));
  producer_->Write(std::move(source_), base::BindOnce(&Loader::OnFileWritten, base::Unretained(this)));
}

int Loader::ReadAndDiscard(uint64_t offset, uint64_t length) {
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(length, kSkipChunk)));
  while (length > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(length, chunk.size()));
    const ipc::DataSource::ReadResult read = source_->Read(offset, std::span<uint8_t>(chunk.data(), want));
    if (read.result != ipc::Result::kOk) return NetErrorForReadFailure(read.result);
    if (read.bytes_read != want) return net::ERR_FAILED;
    offset += want;
    length -= want;
  }
  return net::OK;
}

void Loader::OnFileWritten(ipc::Result result) {
  producer_.reset();
  source_.reset();
  if (result != ipc::Result::kOk) return CompleteWithError(net::ERR_FAILED);
  net::UrlLoaderCompletionStatus status(net::OK);
  status.encoded_data_length = total_bytes_to_send_;
  status.encoded_body_length = total_bytes_to_send_;
  status.decoded_body_length = total_bytes_to_send_;
  Complete(status);
}

void Loader::Complete(const net::UrlLoaderCompletionStatus& status) {
  if (!client_.is_bound()) client_.Bind(std::move(pending_client_));
  client_->OnComplete(status);
  client_.reset();
  DeleteIfDone();
}

void Loader::OnPipeClosed() {
  receiver_.reset();
  DeleteIfDone();
}

void Loader::DeleteIfDone() {
  if (!client_.is_bound() && !receiver_.is_bound()) delete this;
}

void StartOnWorker(net::ResourceRequest request, ipc::PendingReceiver<net::UrlLoader> loader,
                   ipc::PendingRemote<net::UrlLoaderClient> client, scoped_refptr<net::HttpResponseHeaders> headers) {
  (new Loader(std::move(loader), std::move(client), std::move(headers)))->Start(request);
}

}  // namespace

void ArchiveUrlLoader::CreateAndStart(const net::ResourceRequest& request, ipc::PendingReceiver<net::UrlLoader> loader,
                                      ipc::PendingRemote<net::UrlLoaderClient> client,
                                      scoped_refptr<net::HttpResponseHeaders> response_headers) {
  base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})
      ->PostTask(
          base::BindOnce(&StartOnWorker, request, std::move(loader), std::move(client), std::move(response_headers)));
}

}  // namespace archive
