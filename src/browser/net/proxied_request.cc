/*
 * Moves a request through stages that each ask the hooks and then go on in a Finish method. A
 * stage that gets net::ERR_IO_PENDING is continued by the listener's callback; with any other
 * result it continues itself. The usual path is start, headers, network loader, then response or
 * redirect, and a followed redirect enters the start stage again on the same object. `request_`,
 * `descriptor_` and `current_head_` carry the state between stages. Ending the request destroys
 * the object through the factory, so callbacks hold weak pointers and calls that may end it come
 * last.
 */
#include "src/browser/net/proxied_request.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/base/logging.h"
#include "engine/net/net_errors.h"
#include "engine/net/redirect_util.h"
#include "engine/net/url_loader_completion_status.h"

namespace browser {

RequestProxyFactory::ProxiedRequest::ProxiedRequest(RequestProxyFactory* factory, uint64_t web_request_id,
                                                    int32_t frame_routing_id, int32_t network_request_id,
                                                    uint32_t options, net::ResourceRequest request,
                                                    const net::TrafficAnnotation& traffic_annotation,
                                                    ipc::PendingReceiver<net::UrlLoader> loader,
                                                    ipc::PendingRemote<net::UrlLoaderClient> client)
    : factory_(factory),
      request_(std::move(request)),
      web_request_id_(web_request_id),
      frame_routing_id_(frame_routing_id),
      network_request_id_(network_request_id),
      options_(options),
      traffic_annotation_(traffic_annotation) {
  loader_receiver_.Bind(std::move(loader));
  loader_receiver_.set_disconnect_handler(base::BindOnce(&ProxiedRequest::OnRequesterGone, weak_factory_.GetWeakPtr()));
  client_.Bind(std::move(client));
  client_.set_disconnect_handler(base::BindOnce(&ProxiedRequest::OnRequesterGone, weak_factory_.GetWeakPtr()));
  // The hooks receive `descriptor_` from the first stage on, so it has to be filled before Start.
  RefreshDescriptor();
}

// `factory_` is a raw pointer used even here, so the factory must outlive its requests.
RequestProxyFactory::ProxiedRequest::~ProxiedRequest() {
  if (WebRequestHooks* hooks = factory_->hooks()) hooks->ForgetRequest(descriptor_);
}

void RequestProxyFactory::ProxiedRequest::Start() { RunStartStage(); }

// Starts from an empty descriptor so that, after a redirect, the previous hop's response headers
// and remote address do not show up under the new URL.
void RequestProxyFactory::ProxiedRequest::RefreshDescriptor() {
  descriptor_ = RequestDescriptor();
  descriptor_.id = web_request_id_;
  descriptor_.url = request_.url;
  descriptor_.render_process_id = factory_->render_process_id();
  descriptor_.frame_routing_id = frame_routing_id_;
  descriptor_.method = request_.method;
  descriptor_.resource_type = request_.resource_type;
}

// Runs before the response listener and again before the reports, because the listener may have
// replaced the headers in between.
void RequestProxyFactory::ProxiedRequest::RecordResponse() {
  descriptor_.response_headers = current_head_.headers;
  descriptor_.remote_address = current_head_.remote_address;
}

void RequestProxyFactory::ProxiedRequest::RunStartStage() {
  // A URL left from an earlier round would make FinishStartStage redirect again. The hooks write
  // into the member, not a local, because the listener may answer after this method has returned.
  redirect_url_ = net::Url();
  WebRequestHooks* hooks = factory_->hooks();
  const int32_t result =
      hooks ? hooks->RunStartListener(descriptor_, request_,
                                      base::BindOnce(&ProxiedRequest::FinishStartStage, weak_factory_.GetWeakPtr()),
                                      &redirect_url_)
            : net::OK;
  if (result != net::ERR_IO_PENDING) FinishStartStage(result);
}

// An error wins over a redirect: `redirect_url_` is looked at only when the result is net::OK.
void RequestProxyFactory::ProxiedRequest::FinishStartStage(int32_t result) {
  if (result != net::OK) return FailRequest(result);
  if (redirect_url_.is_valid()) return RedirectBeforeStart();
  RunHeadersStage();
}

void RequestProxyFactory::ProxiedRequest::RunHeadersStage() {
  WebRequestHooks* hooks = factory_->hooks();
  const int32_t result =
      hooks ? hooks->RunHeadersListener(descriptor_, request_,
                                        base::BindOnce(&ProxiedRequest::FinishHeadersStage, weak_factory_.GetWeakPtr()),
                                        &request_.headers)
            : net::OK;
  // The empty sets mean there are no listener changes to merge into a pending follow.
  if (result != net::ERR_IO_PENDING) FinishHeadersStage({}, {}, result);
}

void RequestProxyFactory::ProxiedRequest::FinishHeadersStage(std::set<std::string> removed_names,
                                                             std::set<std::string> set_names, int32_t result) {
  if (result != net::OK) return FailRequest(result);
  // `request_.headers` already holds the listener's result, but a waiting loader learns only of
  // differences. If the requester set X-A to 1 and the listener sets it to 2, `follow_modified_`
  // ends with 2; if the listener removes it, it leaves `follow_modified_` and joins
  // `follow_removed_`. Removals run first, so a name in both sets ends up set.
  if (follow_pending_) {
    // The listener's changes join the requester's for the network loader that waits at the redirect.
    for (const std::string& name : removed_names) {
      follow_modified_.RemoveHeader(name);
      follow_removed_.push_back(name);
    }
    for (const std::string& name : set_names) {
      std::optional<std::string> value = request_.headers.GetHeader(name);
      CHECK(value) << "a set header the request does not hold: " << name;
      follow_modified_.SetHeader(name, *value);
    }
  }
  if (WebRequestHooks* hooks = factory_->hooks()) hooks->ReportHeadersSent(descriptor_, request_, request_.headers);
  // A bound loader here is one waiting at a network redirect. The exchanges leave both change
  // lists empty for the next redirect.
  if (network_loader_.is_bound()) {
    follow_pending_ = false;
    network_loader_->FollowRedirect(std::exchange(follow_removed_, {}), std::exchange(follow_modified_, {}));
    return;
  }
  net::UrlLoaderFactory* target = factory_->target_factory();
  if (!target) return FailRequest(net::ERR_FAILED);
  // Reached for the first load and after DropNetworkSide; both pipe ends must be unbound at this
  // point, as each gets a new pipe.
  target->CreateLoaderAndStart(network_loader_.BindNewPipeAndPassReceiver(), network_request_id_, options_, request_,
                               network_client_receiver_.BindNewPipeAndPassRemote(), traffic_annotation_);
  // A network side that goes without telling how the load ended.
  network_client_receiver_.set_disconnect_handler(
      base::BindOnce(&ProxiedRequest::FailRequest, weak_factory_.GetWeakPtr(), net::ERR_FAILED));
}

// Makes up the redirect locally and goes straight to FinishRedirectStage, so response listeners
// are not asked about it. Status 307 keeps the method, so a POST stays a POST. When the requester
// follows, no network loader is bound and the headers stage opens a new load for the new URL.
void RequestProxyFactory::ProxiedRequest::RedirectBeforeStart() {
  // A load already under way (a redirect the requester followed) is given up for the new URL.
  DropNetworkSide();
  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>(std::string("HTTP/1.1 307 ") + kInternalRedirectReason);
  headers->SetHeader("Location", redirect_url_.spec());
  current_head_ = net::UrlResponseHead();
  current_head_.headers = std::move(headers);
  FinishRedirectStage(net::ComputeRedirectInfo(request_, 307, redirect_url_), net::OK);
}

// FinishRedirectStage has already moved `request_` to the new URL; the requester's header changes
// are added here, before the descriptor is refreshed and the listeners run again.
void RequestProxyFactory::ProxiedRequest::FollowRedirect(std::vector<std::string> removed_headers,
                                                         net::HttpRequestHeaders modified_headers) {
  for (const std::string& name : removed_headers) request_.headers.RemoveHeader(name);
  for (const net::HttpRequestHeaders::Header& header : modified_headers.headers()) {
    request_.headers.SetHeader(header.name, header.value);
  }
  RefreshDescriptor();
  // Only a network redirect leaves a loader to be told of the changes. After a made-up redirect
  // the new load takes its headers from `request_`. The lists are moved only now because the loops
  // above still read them.
  if (network_loader_.is_bound()) {
    follow_pending_ = true;
    follow_removed_ = std::move(removed_headers);
    follow_modified_ = std::move(modified_headers);
  }
  RunStartStage();
}

void RequestProxyFactory::ProxiedRequest::SetPriority(int32_t priority, int32_t intra_priority_value) {
  // With no network loader bound the call is dropped, not stored for a later loader; pausing and
  // resuming the body work the same way.
  if (network_loader_.is_bound()) network_loader_->SetPriority(priority, intra_priority_value);
}

void RequestProxyFactory::ProxiedRequest::PauseReadingBodyFromNet() {
  if (network_loader_.is_bound()) network_loader_->PauseReadingBodyFromNet();
}

void RequestProxyFactory::ProxiedRequest::ResumeReadingBodyFromNet() {
  if (network_loader_.is_bound()) network_loader_->ResumeReadingBodyFromNet();
}

void RequestProxyFactory::ProxiedRequest::OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                                                            net::UrlResponseHead head) {
  current_head_ = std::move(head);
  // `redirect_info` is bound in advance, so redirects and responses share a continuation that
  // takes only the result.
  RunResponseStage(base::BindOnce(&ProxiedRequest::FinishRedirectStage, weak_factory_.GetWeakPtr(), redirect_info));
}

void RequestProxyFactory::ProxiedRequest::OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                                                            std::optional<std::string> cached_metadata) {
  // Body and metadata wait in members because the listener may decide long after this call
  // returns.
  body_ = std::move(body);
  cached_metadata_ = std::move(cached_metadata);
  current_head_ = std::move(head);
  RunResponseStage(base::BindOnce(&ProxiedRequest::FinishResponseStage, weak_factory_.GetWeakPtr()));
}

void RequestProxyFactory::ProxiedRequest::OnUploadProgress(int64_t current, int64_t total) {
  client_->OnUploadProgress(current, total);
}

void RequestProxyFactory::ProxiedRequest::OnComplete(const net::UrlLoaderCompletionStatus& status) {
  // Errors take the common failure path, so the listeners hear of a failure and not of a finish.
  if (status.error_code != net::OK) return FailRequest(status.error_code);
  ended_ = true;
  client_->OnComplete(status);
  if (WebRequestHooks* hooks = factory_->hooks()) hooks->ReportFinish(descriptor_, request_, net::OK);
  // Destroys this object, so it stays after the last use of the members.
  factory_->DropRequest(web_request_id_);
}

void RequestProxyFactory::ProxiedRequest::RunResponseStage(Continuation continuation) {
  // Clears what an earlier response left, or its replacement headers would be applied to this one.
  override_headers_ = nullptr;
  redirect_url_ = net::Url();
  RecordResponse();
  // A once-callback can be handed over only once: one half goes to the listener for a late answer,
  // the other serves an immediate result. Only one of them may run.
  auto [for_listener, now] = base::SplitOnceCallback(std::move(continuation));
  WebRequestHooks* hooks = factory_->hooks();
  const int32_t result = hooks ? hooks->RunResponseListener(descriptor_, request_, std::move(for_listener),
                                                            current_head_.headers, &override_headers_)
                               : net::OK;
  if (result == net::ERR_IO_PENDING) {
    // Holds back later messages, such as the completion, which would otherwise end the request
    // before the requester had seen the response. The Finish methods resume it.
    if (network_client_receiver_.is_bound()) network_client_receiver_.Pause();
    return;
  }
  if (result != net::OK) return FailRequest(result);
  std::move(now).Run(net::OK);
}

void RequestProxyFactory::ProxiedRequest::FinishResponseStage(int32_t result) {
  if (result != net::OK) return FailRequest(result);
  if (override_headers_) {
    current_head_.headers = std::exchange(override_headers_, nullptr);
    std::string location;
    if (current_head_.headers->IsRedirect(&location)) {
      // As the network resolves a location it receives.
      const net::Url new_url = request_.url.Resolve(location);
      if (!new_url.is_valid()) return FailRequest(net::ERR_INVALID_REDIRECT);
      // The redirect replaces the load, whose remaining messages are unwanted. Unbinding the
      // loader also matters later: FollowRedirect then leads to a new load instead of telling the
      // old one to follow a redirect it did not send.
      DropNetworkSide();
      body_ = ipc::DataPipeConsumerHandle();
      cached_metadata_.reset();
      return FinishRedirectStage(net::ComputeRedirectInfo(request_, current_head_.headers->response_code(), new_url),
                                 net::OK);
    }
  }
  RecordResponse();
  if (WebRequestHooks* hooks = factory_->hooks()) hooks->ReportResponseBegin(descriptor_, request_);
  client_->OnReceiveResponse(current_head_, std::move(body_), std::move(cached_metadata_));
  // Last: the calls that waited run inside, and the completion among them ends this request.
  if (network_client_receiver_.is_bound()) network_client_receiver_.Resume();
}

// The order matters: the report and the requester's message go out while `request_` still
// describes the old hop; then it moves to the new URL, from which FollowRedirect rebuilds the
// descriptor.
void RequestProxyFactory::ProxiedRequest::FinishRedirectStage(const net::RedirectInfo& info, int32_t result) {
  if (result != net::OK) return FailRequest(result);
  RecordResponse();
  if (WebRequestHooks* hooks = factory_->hooks()) hooks->ReportRedirect(descriptor_, request_, info.new_url);
  client_->OnReceiveRedirect(info, current_head_);
  net::UpdateRequestForRedirect(info, {}, {}, &request_);
  // Last, as for a response.
  if (network_client_receiver_.is_bound()) network_client_receiver_.Resume();
}

// Leaves the loader unbound and no follow pending, which is how the headers stage knows to create
// a new load.
void RequestProxyFactory::ProxiedRequest::DropNetworkSide() {
  network_client_receiver_.reset();
  // A reset receiver keeps its pause: the next load's must not start paused. Nothing is held any more.
  network_client_receiver_.Resume();
  network_loader_.reset();
  follow_pending_ = false;
  follow_removed_.clear();
  follow_modified_.Clear();
}

// Several paths can end a request: a listener's error, a network failure, a closed pipe. The
// `ended_` flag lets the first one through, so the requester and the listeners hear of a single
// end.
void RequestProxyFactory::ProxiedRequest::FailRequest(int32_t net_error) {
  if (ended_) return;
  ended_ = true;
  // Unbound when the requester has gone; the hooks are still told.
  if (client_.is_bound()) client_->OnComplete(net::UrlLoaderCompletionStatus(net_error));
  if (WebRequestHooks* hooks = factory_->hooks()) hooks->ReportFailure(descriptor_, request_, net_error);
  factory_->DropRequest(web_request_id_);
}

void RequestProxyFactory::ProxiedRequest::OnRequesterGone() {
  // Reset first, so that FailRequest sends no completion to a requester that has left, even if
  // only its loader pipe closed.
  client_.reset();
  FailRequest(net::ERR_ABORTED);
}

}  // namespace browser
