#pragma once

// Serves "file" URLs whose path runs through an application archive ("file:///opt/app/app.pelk/index.html"):
// packed entries from the archive's data area, unpacked ones from the folder beside it, one byte range per
// request, the MIME type from the name (else sniffed), and, for entries with an integrity record, every byte it
// reads checked block by block: a changed byte stops the process before the request is reported complete.
// Any other file URL goes to the engine's own file loading unchanged.
//
// Completion codes: -2 for a URL that names no path, a pipe that cannot be made or a failed stream; -6 when the
// archive does not open or has no file at the inner path (directories included); -3, -12, -6, -10 or -2 by the
// kind of a failed read; -328 for a Range header that is not one satisfiable range.

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/resource_request.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"

namespace archive {

class ArchiveUrlLoader {
 public:
  ArchiveUrlLoader() = delete;

  // Any sequence: the load runs on a worker-pool sequence of its own. `response_headers` become the response's
  // header set and get the MIME type as their content type; without them no content-type header is set.
  static void CreateAndStart(const net::ResourceRequest& request, ipc::PendingReceiver<net::UrlLoader> loader,
                             ipc::PendingRemote<net::UrlLoaderClient> client,
                             scoped_refptr<net::HttpResponseHeaders> response_headers);
};

}  // namespace archive
