#pragma once

// A script's own HTTP(S) request (the net module's makeHttpRequest), in the main process and in utility
// children. It starts at once and reports everything as events on its script object:
//
//   const request = net.makeHttpRequest({ href: 'http://127.0.0.1:8080/x', verb: 'POST', body: Buffer.from('a') });
//   request.on('headers-arrived', (event, finalUrl, response) => ...);   // httpStatus, statusMessage, ...
//   request.on('redirected', (event, redirect, headers) => ...);         // abort() here stops it
//   request.on('data', (event, chunk, resume) => resume());             // the next chunk waits for resume()
//   request.on('finished', () => ...);  request.on('failure', (event, errorName) => ...);
//
// Each (re)start picks its factory through the process's OutboundRequestHost (custom schemes, the archive for
// "file", the network); a redirect the network service cannot follow itself (to another scheme) restarts the
// request on the new URL's factory, except that a server's redirect to "file" fails the request with
// net::ERR_UNSAFE_REDIRECT, so that no server can have the application read its files. A running request keeps
// its script object (and its upload source's) alive until it ends; it is destroyed with its script object, or
// when the script environment goes.
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_watcher.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/request_observer.h"
#include "engine/net/resource_request.h"
#include "engine/net/shared_url_loader_factory.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "src/binding/call_arguments.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/common/api/outbound_request_options.h"

namespace content {
class BrowserContext;
}

namespace api {

// Script-visible names of the request.
inline constexpr char kOutboundRequestFactoryName[] = "makeHttpRequest";
inline constexpr char kHeadersArrivedEvent[] = "headers-arrived";
inline constexpr char kRedirectedEvent[] = "redirected";
inline constexpr char kUploadStatusEvent[] = "upload-status";
inline constexpr char kDownloadStatusEvent[] = "download-status";
inline constexpr char kDataEvent[] = "data";
inline constexpr char kFinishedEvent[] = "finished";
inline constexpr char kFailureEvent[] = "failure";
inline constexpr char kAuthenticateEvent[] = "authenticate";
inline constexpr char kNoRequestHostError[] = "This process makes no network requests";

class OutboundRequest : public gin::Wrappable<OutboundRequest>,
                        public binding::ExitCleanupRegistry,
                        public net::UrlLoaderClient,
                        public net::RequestObserver {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "OutboundRequest";

  // The factory: the new request's script object, or undefined after throwing.
  static v8::Local<v8::Value> Create(binding::CallArguments* args);

  OutboundRequest(const OutboundRequest&) = delete;
  OutboundRequest& operator=(const OutboundRequest&) = delete;
  ~OutboundRequest() override;

  // Script member: stops the transfer; no event follows.
  void Abort();

  // net::UrlLoaderClient:
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info, net::UrlResponseHead head) override;
  void OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string> cached_metadata) override;
  void OnUploadProgress(int64_t current, int64_t total) override;
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override;

  // net::RequestObserver:
  void Clone(ipc::PendingReceiver<net::RequestObserver> receiver) override;
  void OnAuthRequired(const net::Url& url, bool first_auth_attempt, const net::AuthChallengeInfo& info,
                      scoped_refptr<net::HttpResponseHeaders> headers,
                      ipc::PendingRemote<net::AuthChallengeResponder> responder) override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

 private:
  OutboundRequest(v8::Isolate* isolate, content::BrowserContext* profile, OutboundRequestOptions options);

  // One attempt at the request's URL through the factory of its scheme.
  void Start();
  // Moves what the body's pipe holds into one "data" event, unless a chunk awaits its resume.
  void ReadBody();
  void OnResume();
  void AddObserverReceiver(ipc::PendingReceiver<net::RequestObserver> receiver);
  // Ends with `finished` (net::OK) or `failure`, once the body has been read to its end (or at once on an error).
  void FinishWhenDrained();
  void Finish(int error);
  // The script object and the context it was made in, for work outside a script call; false without them.
  bool WrapperAndContext(v8::Local<v8::Object>* wrapper, v8::Local<v8::Context>* context);
  template <typename... Values>
  void Emit(const char* name, const Values&... values);

  v8::Isolate* const isolate_;
  content::BrowserContext* const profile_;
  // The request record and what it says of itself; request_.request is the template of every (re)start.
  OutboundRequestOptions request_;
  scoped_refptr<net::SharedUrlLoaderFactory> factory_;
  ipc::Remote<net::UrlLoader> loader_;
  ipc::Receiver<net::UrlLoaderClient> client_receiver_{this};
  // The URL the loader is at now (it follows network redirects itself).
  net::Url current_url_;
  ipc::DataPipeConsumerHandle body_;
  ipc::DataPipeWatcher body_watcher_;
  std::vector<uint8_t> read_buffer_;
  bool awaiting_resume_ = false;
  int64_t received_bytes_ = 0;
  std::optional<net::UrlLoaderCompletionStatus> completion_;
  // Pins while the request runs.
  v8::Global<v8::Object> self_pin_;
  v8::Global<v8::Object> body_pin_;
  ipc::ReceiverSet<net::RequestObserver> observers_;
  // The open challenge's answer port.
  std::unique_ptr<ipc::Remote<net::AuthChallengeResponder>> auth_responder_;

  base::WeakPtrFactory<OutboundRequest> weak_factory_{this};
};

}  // namespace api
