#pragma once

// The engine's own loading of "file" URLs from the disk: one range of bytes (Range header), the MIME type from
// the extension or sniffed from the first bytes, the body through a data pipe.
//
// The load runs on a thread-pool sequence of its own, so this may be called on any sequence. Completion codes:
// -2 for a URL that names no path, -6 for a missing file or a directory, -10 when reading is not permitted,
// -328 for a Range header that is not one satisfiable range, -2 when streaming fails.

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/resource_request.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"

namespace net {

// `response_headers` (may be null) becomes the response's header set; the MIME type is set as its content type.
void CreateFileUrlLoader(const ResourceRequest& request, ipc::PendingReceiver<UrlLoader> loader,
                         ipc::PendingRemote<UrlLoaderClient> client,
                         scoped_refptr<HttpResponseHeaders> response_headers);

}  // namespace net
