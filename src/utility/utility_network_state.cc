/*
 * Keeps two process-wide hooks in step with this object's life. The constructor installs it as the
 * host of outbound requests, Initialize points host lookups at the resolver it holds, and the
 * destructor takes both back.
 */
#include "src/utility/utility_network_state.h"

#include <utility>

#include "engine/base/task/main_thread.h"
#include "engine/net/host_lookup_request.h"

namespace utility {

UtilityNetworkState::UtilityNetworkState() { api::OutboundRequestHost::Install(this); }

UtilityNetworkState::~UtilityNetworkState() {
  // A host installed since by someone else stays.
  if (api::OutboundRequestHost::Get() == this) api::OutboundRequestHost::Install(nullptr);
  // The process's resolver points into host_resolver_, about to be destroyed.
  if (host_resolver_.is_bound()) net::HostLookupRequest::SetProcessResolver(nullptr);
}

void UtilityNetworkState::Initialize(ipc::PendingRemote<net::UrlLoaderFactory> url_loader_factory,
                                     ipc::PendingRemote<net::HostResolverService> host_resolver,
                                     bool auth_requests_through_main_process) {
  DCHECK_ON_MAIN_THREAD();
  url_loader_factory_ = url_loader_factory.is_valid()
                            ? base::MakeRefCounted<net::SharedUrlLoaderFactory>(std::move(url_loader_factory))
                            : nullptr;
  // Reset first, so that an empty pipe end leaves no earlier resolver behind; the call below then
  // passes null.
  host_resolver_.reset();
  if (host_resolver.is_valid()) host_resolver_.Bind(std::move(host_resolver));
  net::HostLookupRequest::SetProcessResolver(GetHostResolver());
  auth_requests_through_main_process_ = auth_requests_through_main_process;
}

net::HostResolverService* UtilityNetworkState::GetHostResolver() const {
  return host_resolver_.is_bound() ? host_resolver_.get() : nullptr;
}

}  // namespace utility
