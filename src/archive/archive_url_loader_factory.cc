/*
 * Passes each load request to ArchiveUrlLoader and ties the factory's life to its pipes: Create
 * and Clone add receivers to one set, and the disconnect handler deletes the object once that set
 * is empty.
 */
#include "src/archive/archive_url_loader_factory.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/net/http_response_headers.h"
#include "src/archive/archive_url_loader.h"

namespace archive {

ipc::PendingRemote<net::UrlLoaderFactory> ArchiveUrlLoaderFactory::Create() {
  ipc::PendingRemote<net::UrlLoaderFactory> remote;
  // The raw pointer is dropped on purpose: the constructor binds the receiver, and from then on
  // OnReceiverGone frees the object.
  new ArchiveUrlLoaderFactory(remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

ArchiveUrlLoaderFactory::ArchiveUrlLoaderFactory(ipc::PendingReceiver<net::UrlLoaderFactory> receiver) {
  receivers_.Add(this, std::move(receiver));
  // Unretained holds because the set that keeps this handler is a member and goes away with the
  // factory.
  receivers_.set_disconnect_handler(
      base::BindRepeating(&ArchiveUrlLoaderFactory::OnReceiverGone, base::Unretained(this)));
}

ArchiveUrlLoaderFactory::~ArchiveUrlLoaderFactory() = default;

void ArchiveUrlLoaderFactory::CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t, uint32_t,
                                                   const net::ResourceRequest& request,
                                                   ipc::PendingRemote<net::UrlLoaderClient> client,
                                                   const net::TrafficAnnotation&) {
  ArchiveUrlLoader::CreateAndStart(request, std::move(loader), std::move(client),
                                   base::MakeRefCounted<net::HttpResponseHeaders>());
}

void ArchiveUrlLoaderFactory::Clone(ipc::PendingReceiver<net::UrlLoaderFactory> receiver) {
  receivers_.Add(this, std::move(receiver));
}

void ArchiveUrlLoaderFactory::OnReceiverGone() {
  // With the first receiver and one clone, the first disconnect leaves the factory running and the
  // second deletes it. No member may be touched after the delete.
  if (receivers_.empty()) delete this;
}

}  // namespace archive
