/*
 * Keeps a redirected request waiting as the loader its client talks to, and starts it again when
 * the client follows. The loader end is bound to this object to hear that call, while the client
 * end stays unbound so that it can be passed on as it is. After Start, control comes back through
 * FollowRedirect, OnLoaderGone or OnTargetFactoryGone; whichever runs first deletes the object, so
 * nothing may touch a member after it.
 */
#include "src/browser/protocol/custom_scheme_redirect_loader.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/net/net_errors.h"
#include "engine/net/redirect_util.h"
#include "src/browser/protocol/custom_scheme_loader_factory.h"

namespace browser {

// static
void CustomSchemeRedirectLoader::Start(const net::RedirectInfo& redirect, ipc::PendingReceiver<net::UrlLoader> loader,
                                       int32_t request_id, uint32_t options, const net::ResourceRequest& request,
                                       ipc::PendingRemote<net::UrlLoaderClient> client,
                                       const net::TrafficAnnotation& traffic_annotation,
                                       ipc::PendingRemote<net::UrlLoaderFactory> target_factory) {
  // A loader nobody holds any more has nothing to wait for.
  if (!loader.is_valid() || !target_factory.is_valid()) return;
  // No pointer is kept: the object is reached through its pipes alone and frees itself.
  new CustomSchemeRedirectLoader(redirect, std::move(loader), request_id, options, request, std::move(client),
                                 traffic_annotation, std::move(target_factory));
}

CustomSchemeRedirectLoader::CustomSchemeRedirectLoader(const net::RedirectInfo& redirect,
                                                       ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id,
                                                       uint32_t options, const net::ResourceRequest& request,
                                                       ipc::PendingRemote<net::UrlLoaderClient> client,
                                                       const net::TrafficAnnotation& traffic_annotation,
                                                       ipc::PendingRemote<net::UrlLoaderFactory> target_factory)
    : redirect_(redirect),
      request_id_(request_id),
      options_(options),
      request_(request),
      client_(std::move(client)),
      traffic_annotation_(traffic_annotation),
      target_factory_(std::move(target_factory)) {
  loader_.Bind(std::move(loader));
  // Unretained holds because loader_ and target_factory_ are members, so their handlers go when
  // this object does.
  loader_.set_disconnect_handler(base::BindOnce(&CustomSchemeRedirectLoader::OnLoaderGone, base::Unretained(this)));
  target_factory_.set_disconnect_handler(
      base::BindOnce(&CustomSchemeRedirectLoader::OnTargetFactoryGone, base::Unretained(this)));
}

CustomSchemeRedirectLoader::~CustomSchemeRedirectLoader() = default;

void CustomSchemeRedirectLoader::FollowRedirect(std::vector<std::string> removed_headers,
                                                net::HttpRequestHeaders modified_headers) {
  // Comes before the restart, which sends request_ as it then stands, with the client's header
  // changes merged in.
  net::UpdateRequestForRedirect(redirect_, removed_headers, modified_headers, &request_);
  // Unbind takes the pipe out of loader_ still open; deleting the object with it bound would cut
  // the client off.
  target_factory_->CreateLoaderAndStart(loader_.Unbind(), request_id_, options_, request_, std::move(client_),
                                        traffic_annotation_);
  delete this;
}

void CustomSchemeRedirectLoader::OnLoaderGone() { delete this; }

void CustomSchemeRedirectLoader::OnTargetFactoryGone() {
  // client_ is still here to complete: FollowRedirect alone moves it away, and that call ends in
  // deletion.
  CompleteUrlLoad(std::move(client_), net::UrlLoaderCompletionStatus(net::ERR_FAILED));
  delete this;
}

}  // namespace browser
