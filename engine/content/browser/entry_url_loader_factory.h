#pragma once

// The engine's factories for its own schemes: entry-scheme URLs of a browsing context (the resources its
// entries carry, for navigations, workers and a frame's sub-resources), and the web-UI factory of a frame
// for one scheme and the hosts it allows. What a factory serves is taken when it is made. A URL nothing
// serves completes with -6; a host the factory does not allow with -10.

#include <set>
#include <string>

#include "engine/ipc/pending_remote.h"
#include "engine/net/url_loader_factory.h"

namespace content {

class BrowserContext;
class RenderFrameHost;

ipc::PendingRemote<net::UrlLoaderFactory> CreateEntryNavigationUrlLoaderFactory(BrowserContext* context);
ipc::PendingRemote<net::UrlLoaderFactory> CreateEntryWorkerUrlLoaderFactory(BrowserContext* context);
// Unbound when the frame (process id, routing id) is gone.
ipc::PendingRemote<net::UrlLoaderFactory> CreateEntrySubresourceUrlLoaderFactory(int process_id, int routing_id);
ipc::PendingRemote<net::UrlLoaderFactory> CreateWebUiUrlLoaderFactory(RenderFrameHost* frame, const std::string& scheme,
                                                                      std::set<std::string> allowed_hosts);

}  // namespace content
