#pragma once

// Puts a load into its network context's log: the client's pipe is routed through a recorder that writes the
// load's events (net_log.h) and passes every call on unchanged, the body's pipe included. Without observers
// the client's pipe is handed back as it is.

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/net_log/net_log.h"
#include "engine/net/resource_request.h"
#include "engine/net/url_loader_client.h"

namespace net {

ipc::PendingRemote<UrlLoaderClient> LogLoad(const scoped_refptr<NetLog>& log, const ResourceRequest& request,
                                            ipc::PendingRemote<UrlLoaderClient> client);

}  // namespace net
