/*
 * Serves file URLs to one renderer process, asking the security policy about each request before
 * the engine's file loader sees it.
 */
#include "src/browser/net/process_file_loader_factory.h"

#include <utility>

#include "engine/base/memory/ref_counted.h"
#include "engine/content/browser/child_process_security_policy.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url_loader.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/net_errors.h"

namespace browser {

ipc::PendingRemote<net::UrlLoaderFactory> ProcessFileLoaderFactory::Create(int process_id) {
  ipc::PendingRemote<net::UrlLoaderFactory> remote;
  // Not a leak: the object owns itself and goes away with its pipes, so no one else may delete it.
  new ProcessFileLoaderFactory(remote.InitWithNewPipeAndPassReceiver(), process_id);
  return remote;
}

ProcessFileLoaderFactory::ProcessFileLoaderFactory(ipc::PendingReceiver<net::UrlLoaderFactory> receiver, int process_id)
    : SelfOwnedUrlLoaderFactory(std::move(receiver)), process_id_(process_id) {}

void ProcessFileLoaderFactory::CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t, uint32_t,
                                                    const net::ResourceRequest& request,
                                                    ipc::PendingRemote<net::UrlLoaderClient> client,
                                                    const net::TrafficAnnotation&) {
  // The process id was fixed in Create and is not read from the request, so a renderer cannot pass
  // for another one. The check runs per request, so a change in the policy applies from the next
  // request on.
  if (content::ChildProcessSecurityPolicy::GetInstance()->CanRequestURL(process_id_, request.url.spec())) {
    net::CreateFileUrlLoader(request, std::move(loader), std::move(client),
                             base::MakeRefCounted<net::HttpResponseHeaders>());
    return;
  }
  // The client has to be bound before the refusal can be sent; it closes on return, after the
  // message is written.
  ipc::Remote<net::UrlLoaderClient> refused(std::move(client));
  refused->OnComplete(net::UrlLoaderCompletionStatus(net::ERR_ACCESS_DENIED));
}

}  // namespace browser
