#include "engine/net/file_url_loader_factory.h"

#include <memory>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/receiver_set.h"
#include "engine/net/file_url_loader.h"
#include "engine/net/http_response_headers.h"

namespace net {

namespace {

class FileUrlLoaderFactory : public UrlLoaderFactory {
 public:
  explicit FileUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver) {
    receivers_.Add(this, std::move(receiver));
    receivers_.set_disconnect_handler(
        base::BindRepeating(&FileUrlLoaderFactory::OnReceiverGone, base::Unretained(this)));
  }

  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t, uint32_t, const ResourceRequest& request,
                            ipc::PendingRemote<UrlLoaderClient> client, const TrafficAnnotation&) override {
    // A file answers as a successful response does ("HTTP/1.1 200 OK"), with its type among the headers.
    CreateFileUrlLoader(request, std::move(loader), std::move(client), base::MakeRefCounted<HttpResponseHeaders>());
  }
  void Clone(ipc::PendingReceiver<UrlLoaderFactory> receiver) override { receivers_.Add(this, std::move(receiver)); }

 private:
  void OnReceiverGone() {
    if (receivers_.empty()) delete this;
  }

  ipc::ReceiverSet<UrlLoaderFactory> receivers_;
};

}  // namespace

ipc::PendingRemote<UrlLoaderFactory> CreateFileUrlLoaderFactory() {
  ipc::PendingRemote<UrlLoaderFactory> remote;
  new FileUrlLoaderFactory(remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

}  // namespace net
