/*
 * Serves one "file" URL request on a thread-pool sequence that may block. Serve runs straight
 * through: it binds the pipes, opens the file, works out the range and type, sends the response
 * head with the reading end of a data pipe, then starts the body write. OnFileWritten reports how
 * that write ended, while an earlier failure goes directly to Complete. DeleteIfDone frees the
 * loader once both client_ and receiver_ are unbound, in whichever order that happens.
 */
#include "engine/net/file_url_loader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file.h"
#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/time.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_producer.h"
#include "engine/ipc/file_data_source.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url.h"
#include "engine/net/http_byte_range.h"
#include "engine/net/mime_util.h"
#include "engine/net/net_errors.h"

namespace net {
namespace {

// Bytes read from the start of a file to sniff its type when the name tells nothing.
constexpr int kSniffLength = 1024;

// Owns itself: lives until the client has its completion and the loader pipe is gone.
class FileUrlLoader : public UrlLoader {
 public:
  static void Start(ResourceRequest request, ipc::PendingReceiver<UrlLoader> loader,
                    ipc::PendingRemote<UrlLoaderClient> client, scoped_refptr<HttpResponseHeaders> headers) {
    (new FileUrlLoader())->Serve(request, std::move(loader), std::move(client), std::move(headers));
  }

  // A load from disk has no redirect to follow and no network read to steer, so these calls are
  // ignored.
  void FollowRedirect(std::vector<std::string>, HttpRequestHeaders) override {}
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

 private:
  FileUrlLoader() = default;
  ~FileUrlLoader() override = default;

  void Serve(const ResourceRequest& request, ipc::PendingReceiver<UrlLoader> loader,
             ipc::PendingRemote<UrlLoaderClient> client, scoped_refptr<HttpResponseHeaders> headers) {
    UrlResponseHead head;
    head.request_start = head.response_start = base::TimeTicks::Now();
    // Shares the caller's header object, so the content type set on it further down still shows up
    // in this head.
    head.headers = headers;
    client_.Bind(std::move(client));
    receiver_.Bind(std::move(loader));
    // Unretained holds because receiver_ is a member, and the object deletes itself only after
    // receiver_ has been reset.
    receiver_.set_disconnect_handler(base::BindOnce(&FileUrlLoader::OnPipeClosed, base::Unretained(this)));

    base::FilePath path;
    if (!FileUrlToFilePath(request.url, &path)) return Complete(ERR_FAILED);

    base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
    // Tested before the open, so that a directory ends as not found whatever opening it would have
    // reported.
    if (base::DirectoryExists(path)) return Complete(ERR_FILE_NOT_FOUND);
    base::File file(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
    if (!file.IsValid()) {
      switch (file.error_details()) {
        case base::File::FILE_ERROR_NOT_FOUND:
          return Complete(ERR_FILE_NOT_FOUND);
        case base::File::FILE_ERROR_ACCESS_DENIED:
          return Complete(ERR_ACCESS_DENIED);
        default:
          return Complete(ERR_FAILED);
      }
    }
    const int64_t size = file.GetLength();
    if (size < 0) return Complete(ERR_FAILED);

    int64_t first = 0;
    if (!GetRequestedByteRange(request.headers, size, &first, &total_bytes_)) {
      return Complete(ERR_REQUESTED_RANGE_NOT_SATISFIABLE);
    }
    head.content_length = total_bytes_;
    if (!GetMimeTypeFromFile(path, &head.mime_type)) {
      // Sniffing reads from offset 0, even for a range further in. A 300-byte file gets a 300-byte
      // buffer, and a failed read leaves an empty string to sniff.
      std::string start(static_cast<size_t>(std::min<int64_t>(size, kSniffLength)), '\0');
      const int read = file.Read(0, start.data(), static_cast<int>(start.size()));
      start.resize(read < 0 ? 0 : static_cast<size_t>(read));
      head.mime_type = SniffMimeType(start);
      head.did_mime_sniff = true;
    }
    if (headers) headers->SetHeader(HttpResponseHeaders::kContentType, head.mime_type);

    ipc::DataPipeProducerHandle producer;
    ipc::DataPipeConsumerHandle consumer;
    if (ipc::CreateDataPipe(nullptr, producer, consumer) != ipc::Result::kOk) return Complete(ERR_FAILED);
    // The head goes out before the body is streamed, so a later read error can only reach the
    // client through OnComplete.
    client_->OnReceiveResponse(std::move(head), std::move(consumer), std::nullopt);

    auto source = std::make_unique<ipc::FileDataSource>(std::move(file));
    // The second bound is one past the last byte: for bytes 100 to 199, first is 100 and
    // total_bytes_ is 100, so the call gets 100 and 200.
    source->SetRange(static_cast<uint64_t>(first), static_cast<uint64_t>(first + total_bytes_));
    producer_ = std::make_unique<ipc::DataPipeProducer>(std::move(producer));
    producer_->Write(std::move(source), base::BindOnce(&FileUrlLoader::OnFileWritten, base::Unretained(this)));
  }

  void OnFileWritten(ipc::Result result) {
    producer_.reset();
    if (result != ipc::Result::kOk) return Complete(ERR_FAILED);
    UrlLoaderCompletionStatus status(OK);
    status.encoded_data_length = status.encoded_body_length = status.decoded_body_length = total_bytes_;
    Complete(status);
  }

  void Complete(int error) { Complete(UrlLoaderCompletionStatus(error)); }
  // May delete this object, so callers return at once and touch no member afterwards.
  void Complete(const UrlLoaderCompletionStatus& status) {
    client_->OnComplete(status);
    client_.reset();
    DeleteIfDone();
  }

  // A closed loader pipe doesn't stop a running write: client_ is still bound then, so the object
  // stays until OnFileWritten completes.
  void OnPipeClosed() {
    receiver_.reset();
    DeleteIfDone();
  }

  void DeleteIfDone() {
    if (!client_.is_bound() && !receiver_.is_bound()) delete this;
  }

  ipc::Receiver<UrlLoader> receiver_{this};
  ipc::Remote<UrlLoaderClient> client_;
  std::unique_ptr<ipc::DataPipeProducer> producer_;
  int64_t total_bytes_ = 0;
};

}  // namespace

void CreateFileUrlLoader(const ResourceRequest& request, ipc::PendingReceiver<UrlLoader> loader,
                         ipc::PendingRemote<UrlLoaderClient> client,
                         scoped_refptr<HttpResponseHeaders> response_headers) {
  base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})
      ->PostTask(base::BindOnce(&FileUrlLoader::Start, request, std::move(loader), std::move(client),
                                std::move(response_headers)));
}

}  // namespace net
