#include "engine/content/browser/download/download_job.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/net/net_errors.h"

namespace content {
namespace {

// What one read takes from the pipe at most: the pipe's whole capacity, so that a piece is one write.
constexpr size_t kReadSize = 64 * 1024;

}  // namespace

DownloadJob::DownloadJob(net::UrlLoaderFactory* factory, const net::ResourceRequest& request, Client* client)
    : client_(client) {
  factory->CreateLoaderAndStart(loader_.BindNewPipeAndPassReceiver(), 0, 0, request,
                                client_receiver_.BindNewPipeAndPassRemote(), net::TrafficAnnotation());
  client_receiver_.set_disconnect_handler(base::BindOnce(&DownloadJob::OnLoaderGone, base::Unretained(this)));
}

DownloadJob::~DownloadJob() = default;

void DownloadJob::StartReading() {
  if (reading_) return;
  reading_ = true;
  if (body_.is_valid()) {
    body_.SetReadableCallback(base::BindRepeating(&DownloadJob::OnBodyReadable, weak_factory_.GetWeakPtr()));
  }
  MaybeFinish();
}

void DownloadJob::OnReceiveRedirect(const net::RedirectInfo& redirect_info, net::UrlResponseHead) {
  base::WeakPtr<DownloadJob> alive = weak_factory_.GetWeakPtr();
  client_->OnJobRedirect(redirect_info.new_url);
  if (alive) loader_->FollowRedirect({}, net::HttpRequestHeaders());
}

void DownloadJob::OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                                    std::optional<std::string>) {
  has_response_ = true;
  body_ = std::move(body);
  body_done_ = !body_.is_valid();
  base::WeakPtr<DownloadJob> alive = weak_factory_.GetWeakPtr();
  client_->OnJobResponse(head);
  if (alive && reading_ && body_.is_valid()) {
    body_.SetReadableCallback(base::BindRepeating(&DownloadJob::OnBodyReadable, weak_factory_.GetWeakPtr()));
  }
}

void DownloadJob::OnBodyReadable() {
  if (!reading_ || body_done_) return;
  base::WeakPtr<DownloadJob> alive = weak_factory_.GetWeakPtr();
  for (;;) {
    std::string piece(kReadSize, '\0');
    size_t read = 0;
    const ipc::Result status =
        body_.ReadData(std::span<uint8_t>(reinterpret_cast<uint8_t*>(piece.data()), piece.size()), &read);
    if (status == ipc::Result::kOk) {
      piece.resize(read);
      client_->OnJobData(std::move(piece));
      if (!alive) return;
      continue;
    }
    if (status == ipc::Result::kShouldWait) return;
    body_done_ = true;  // the producer's end
    body_.reset();
    MaybeFinish();
    return;
  }
}

void DownloadJob::OnComplete(const net::UrlLoaderCompletionStatus& status) {
  completed_ = true;
  completion_error_ = status.error_code;
  // A load that failed before or while sending its body ends now; what the pipe still holds is not the whole.
  if (status.error_code != net::OK) {
    Finish(status.error_code);
    return;
  }
  MaybeFinish();
}

void DownloadJob::OnLoaderGone() {
  if (!completed_) Finish(net::ERR_FAILED);
}

void DownloadJob::MaybeFinish() {
  if (reading_ && completed_ && body_done_) Finish(completion_error_);
}

void DownloadJob::Finish(int net_error) {
  if (finished_) return;
  // A failure before the response waits for nobody; one after it waits until the client reads.
  if (has_response_ && !reading_ && net_error == net::OK) return;
  finished_ = true;
  loader_.reset();
  client_receiver_.reset();
  body_.reset();
  body_done_ = true;
  client_->OnJobComplete(net_error);  // may destroy this
}

}  // namespace content
