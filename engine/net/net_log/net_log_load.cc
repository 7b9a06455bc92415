/*
 * Records a load by standing between its loader and its client. LogLoad gives the loader a new
 * pipe whose receiving end is a LoadRecorder, and the recorder holds the client's original pipe.
 * Each recorder takes one source id, logs the request when it is built, then logs redirects, the
 * response and the completion before forwarding them. The recorder is owned by the new pipe, so
 * its destruction also marks the end of a load that never completed.
 */
#include "engine/net/net_log/net_log_load.h"

#include <memory>
#include <utility>

#include "engine/ipc/remote.h"
#include "engine/ipc/self_owned_receiver.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/net_errors.h"
#include "engine/net/redirect_info.h"

namespace net {
namespace {

// Makes the "Name: value" form that the exporter splits at the first colon to find the headers
// whose values it leaves out.
nlohmann::json HeaderLines(const std::vector<std::pair<std::string, std::string>>& headers) {
  nlohmann::json lines = nlohmann::json::array();
  for (const auto& [name, value] : headers) lines.push_back(name + ": " + value);
  return lines;
}

nlohmann::json ResponseParams(const UrlResponseHead& head) {
  std::vector<std::pair<std::string, std::string>> headers;
  std::string status_line;
  // A response may come without headers; it is then logged with an empty status line and an empty
  // list.
  if (head.headers) {
    status_line = head.headers->status_line();
    for (const auto& header : head.headers->headers()) headers.emplace_back(header.name, header.value);
  }
  return {{"status_line", status_line}, {"headers", HeaderLines(headers)}};
}

class LoadRecorder : public UrlLoaderClient {
 public:
  // The initializers rely on the order of the fields: log_ is set first, and the source id is then
  // taken from log_ because the parameter has been moved from.
  LoadRecorder(scoped_refptr<NetLog> log, const ResourceRequest& request, ipc::PendingRemote<UrlLoaderClient> client)
      : log_(std::move(log)), source_id_(log_->NextSourceId()), client_(std::move(client)) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& header : request.headers.headers()) headers.emplace_back(header.name, header.value);
    log_->AddEvent(NetLogEventType::kRequestStart, source_id_, NetLogPhase::kBegin,
                   {{"url", request.url.spec()}, {"method", request.method}, {"headers", HeaderLines(headers)}});
  }
  ~LoadRecorder() override {
    // A load that went without completing (its loader closed) ends aborted.
    if (!ended_) End(ERR_ABORTED, 0);
  }

  void OnReceiveRedirect(const RedirectInfo& redirect_info, UrlResponseHead head) override {
    // The parameters are built before the head is moved on to the client.
    nlohmann::json params = ResponseParams(head);
    params["location"] = redirect_info.new_url.spec();
    log_->AddEvent(NetLogEventType::kRequestRedirect, source_id_, NetLogPhase::kNone, std::move(params));
    client_->OnReceiveRedirect(redirect_info, std::move(head));
  }
  void OnReceiveResponse(UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string> cached_metadata) override {
    log_->AddEvent(NetLogEventType::kResponseHeaders, source_id_, NetLogPhase::kNone, ResponseParams(head));
    client_->OnReceiveResponse(std::move(head), std::move(body), std::move(cached_metadata));
  }
  void OnUploadProgress(int64_t current, int64_t total) override { client_->OnUploadProgress(current, total); }
  void OnComplete(const UrlLoaderCompletionStatus& status) override {
    // The end is logged before the client hears of it, so it precedes whatever the client does in
    // response.
    End(status.error_code, status.decoded_body_length);
    client_->OnComplete(status);
  }

 private:
  void End(int net_error, int64_t bytes) {
    // Keeps the destructor from logging a second end with ERR_ABORTED.
    ended_ = true;
    log_->AddEvent(NetLogEventType::kBodyBytes, source_id_, NetLogPhase::kNone, {{"byte_count", bytes}});
    log_->AddEvent(NetLogEventType::kRequestEnd, source_id_, NetLogPhase::kEnd, {{"net_error", net_error}});
  }

  const scoped_refptr<NetLog> log_;
  const uint32_t source_id_;
  ipc::Remote<UrlLoaderClient> client_;
  bool ended_ = false;
};

}  // namespace

ipc::PendingRemote<UrlLoaderClient> LogLoad(const scoped_refptr<NetLog>& log, const ResourceRequest& request,
                                            ipc::PendingRemote<UrlLoaderClient> client) {
  // Observers are looked for once, as the load starts: a load begun without them stays unrecorded
  // even if one is added while it runs.
  if (!log || !log->HasObservers()) return client;
  ipc::PendingRemote<UrlLoaderClient> recorded;
  ipc::MakeSelfOwnedReceiver<UrlLoaderClient>(std::make_unique<LoadRecorder>(log, request, std::move(client)),
                                              recorded.InitWithNewPipeAndPassReceiver());
  return recorded;
}

}  // namespace net
