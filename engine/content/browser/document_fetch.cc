/*
 * Runs a single load from the constructor to one call of the done callback. Two ends have to be
 * seen before a good load counts as finished, the loader's completion status and the end of the
 * body pipe. They may come in either order, so both paths meet in MaybeFinish. Failures, a refused
 * redirect and a loader that vanishes early skip that wait and go straight to Finish, which closes
 * the pipes and then reports.
 */
#include "engine/content/browser/document_fetch.h"

#include <array>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/net/net_errors.h"

namespace content {

DocumentFetch::DocumentFetch(net::UrlLoaderFactory* factory, net::ResourceRequest request, RedirectCallback on_redirect,
                             DoneCallback on_done)
    : on_redirect_(std::move(on_redirect)), on_done_(std::move(on_done)) {
  factory->CreateLoaderAndStart(loader_.BindNewPipeAndPassReceiver(), 0, 0, request,
                                client_receiver_.BindNewPipeAndPassRemote(), net::TrafficAnnotation());
  // The receiver that holds this handler is a member, so the unretained pointer does not outlive
  // the fetch.
  client_receiver_.set_disconnect_handler(base::BindOnce(&DocumentFetch::OnLoaderGone, base::Unretained(this)));
}

DocumentFetch::~DocumentFetch() = default;

void DocumentFetch::OnReceiveRedirect(const net::RedirectInfo& redirect_info, net::UrlResponseHead head) {
  if (!on_redirect_.Run(redirect_info.new_url)) {
    Finish(net::ERR_ABORTED);
    return;
  }
  loader_->FollowRedirect({}, net::HttpRequestHeaders());
}

void DocumentFetch::OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                                      std::optional<std::string>) {
  result_.mime_type = head.mime_type;
  result_.headers = head.headers;
  body_ = std::move(body);
  // It starts out true, so a load that completes without any response does not wait for a body.
  body_done_ = false;
  body_.SetReadableCallback(base::BindRepeating(&DocumentFetch::OnBodyReadable, weak_factory_.GetWeakPtr()));
  // Bytes may already be in the pipe, so the first read does not wait for the callback.
  OnBodyReadable();
}

void DocumentFetch::OnBodyReadable() {
  // Finish also sets the flag, so a readable callback that comes late does not touch the closed
  // pipe.
  if (body_done_) return;
  std::array<uint8_t, 16384> buffer;
  // Drains the pipe in pieces of at most 16384 bytes until it is empty for now or has ended.
  for (;;) {
    size_t read = 0;
    const ipc::Result status = body_.ReadData(buffer, &read);
    if (status == ipc::Result::kOk) {
      result_.body.insert(result_.body.end(), buffer.begin(), buffer.begin() + read);
      continue;
    }
    if (status == ipc::Result::kShouldWait) return;
    body_done_ = true;  // the producer's end
    body_.reset();
    MaybeFinish();
    return;
  }
}

void DocumentFetch::OnComplete(const net::UrlLoaderCompletionStatus& status) {
  completed_ = true;
  completion_error_ = status.error_code;
  // An error does not wait for the body, since Finish drops the bytes read so far.
  if (status.error_code != net::OK) {
    Finish(status.error_code);
    return;
  }
  MaybeFinish();
}

void DocumentFetch::OnLoaderGone() {
  // A loader that goes without completing fails the fetch. One that completed may go before its body has been
  // read to the end: the body still finishes the fetch.
  if (!completed_) Finish(net::ERR_FAILED);
}

void DocumentFetch::MaybeFinish() {
  if (completed_ && body_done_) Finish(completion_error_);
}

void DocumentFetch::Finish(int net_error) {
  // Running the once-callback empties it, so a second ending is ignored here.
  if (!on_done_) return;
  result_.net_error = net_error;
  // The MIME type and headers stay in the result even when the bytes are dropped.
  if (net_error != net::OK) result_.body.clear();
  loader_.reset();
  client_receiver_.reset();
  body_.reset();
  body_done_ = true;
  std::move(on_done_).Run(std::move(result_));  // may destroy this
}

}  // namespace content
