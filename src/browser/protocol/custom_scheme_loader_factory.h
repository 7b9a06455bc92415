#pragma once

// Serves one custom scheme from one script handler: each request runs the handler with the request and a
// one-time answer function, and the answer becomes the response (BeginResponse):
//   - { failure: code } fails the load with that net error; no answer at all fails it with -11;
//   - the head: `httpStatus` (200) with its standard reason phrase, `mediaType` ("text/html") and `textEncoding`
//     ("utf-8"), `httpFields` (names in byte order; an array gives one line per text); a content type given
//     there decides the MIME type, else `mediaType` adds one; a text "content-length" there sets the length;
//   - a redirect status with a location is reported before any body, and the redirected request comes back to
//     the factory that served it (CustomSchemeRedirectLoader);
//   - otherwise the body by the handler's kind: a text or bytes written whole, a file (archives included), a
//     script stream (ScriptStreamLoader), the body of another URL, or any of them by the answer's shape.
// A response of a scheme declared `corsEnabled` lets every origin read it ("Access-Control-Allow-Origin: *"),
// unless the handler gave its own Access-Control-Allow-Origin.
//
// The factory owns itself and lives while a pipe to it is bound. Main thread only.

#include <cstdint>

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/resource_request.h"
#include "engine/net/self_owned_url_loader_factory.h"
#include "engine/net/traffic_annotation.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "engine/net/url_response_head.h"
#include "src/browser/protocol/scheme_handler_registry.h"

namespace browser {

// Adds "Access-Control-Allow-Origin: *" unless the headers name who may read the response already.
void AllowEveryOrigin(net::HttpResponseHeaders* headers);

// Binds the client, sends it the completion and closes it; nothing for an invalid remote.
void CompleteUrlLoad(ipc::PendingRemote<net::UrlLoaderClient> client, const net::UrlLoaderCompletionStatus& status);

class CustomSchemeLoaderFactory : public net::SelfOwnedUrlLoaderFactory {
 public:
  static ipc::PendingRemote<net::UrlLoaderFactory> Create(SchemeHandlerKind kind, SchemeHandlerCallback handler);

  // Turns the handler's answer (the first argument of `answer`) into the response of `request`. `target_factory`
  // takes the request again when the answer redirects it.
  static void BeginResponse(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id, uint32_t options,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient> client,
                            const net::TrafficAnnotation& traffic_annotation,
                            ipc::PendingRemote<net::UrlLoaderFactory> target_factory, SchemeHandlerKind kind,
                            binding::CallArguments* answer);

  // net::UrlLoaderFactory:
  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id, uint32_t options,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient> client,
                            const net::TrafficAnnotation& traffic_annotation) override;

 private:
  CustomSchemeLoaderFactory(ipc::PendingReceiver<net::UrlLoaderFactory> receiver, SchemeHandlerKind kind,
                            SchemeHandlerCallback handler);
  ~CustomSchemeLoaderFactory() override;

  const SchemeHandlerKind kind_;
  const SchemeHandlerCallback handler_;
};

}  // namespace browser
