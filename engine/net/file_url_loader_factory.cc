/*
 * Makes a self-owned factory that answers each request through CreateFileUrlLoader, with a new
 * header set each time because the loader writes that file's content type into it.
 */
#include "engine/net/file_url_loader_factory.h"

#include <memory>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/file_url_loader.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/self_owned_url_loader_factory.h"

namespace net {

namespace {

class FileUrlLoaderFactory : public SelfOwnedUrlLoaderFactory {
 public:
  using SelfOwnedUrlLoaderFactory::SelfOwnedUrlLoaderFactory;

  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t, uint32_t, const ResourceRequest& request,
                            ipc::PendingRemote<UrlLoaderClient> client, const TrafficAnnotation&) override {
    // A file answers as a successful response does ("HTTP/1.1 200 OK"), with its type among the headers.
    CreateFileUrlLoader(request, std::move(loader), std::move(client), base::MakeRefCounted<HttpResponseHeaders>());
  }
};

}  // namespace

ipc::PendingRemote<UrlLoaderFactory> CreateFileUrlLoaderFactory() {
  ipc::PendingRemote<UrlLoaderFactory> remote;
  // No pointer is kept: the factory takes the receiving end of the pipe, and the caller reaches it
  // only through the returned remote.
  new FileUrlLoaderFactory(remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

}  // namespace net
