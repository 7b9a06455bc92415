/*
 * Builds a new request from the script's answer and pipes the response of that URL to the page.
 * StartFetchResponse reads the fields and either fails an invalid URL at once or hands everything
 * to a FetchPipeLoader, which is the loader towards the page and the client towards the network.
 * The pipe loader starts the fetch in a later task, passes head, body and completion to client_,
 * and deletes itself on completion or when either side disconnects.
 */
#include "src/browser/protocol/fetch_answer.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"
#include "engine/net/url_loader_factory.h"
#include "src/binding/dictionary.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/protocol/custom_scheme_loader_factory.h"

namespace browser {
namespace {

// Between the page's loader and client and the fetched URL's; owns itself until the fetch ends or either side
// goes.
class FetchPipeLoader : public net::UrlLoader, public net::UrlLoaderClient {
 public:
  FetchPipeLoader(net::ResourceRequest request, ipc::PendingReceiver<net::UrlLoader> loader,
                  ipc::PendingRemote<net::UrlLoaderClient> client, const net::TrafficAnnotation& traffic_annotation,
                  bool allow_every_origin)
      : request_(std::move(request)),
        client_(std::move(client)),
        traffic_annotation_(traffic_annotation),
        allow_every_origin_(allow_every_origin) {
    // With no valid loader there is no page end to watch, and the fetch runs on to its completion.
    if (loader.is_valid()) {
      loader_.Bind(std::move(loader));
      loader_.set_disconnect_handler(base::BindOnce(&FetchPipeLoader::CompleteAndDelete, base::Unretained(this),
                                                    static_cast<int>(net::ERR_FAILED)));
    }
    // The weak pointer matters because a disconnect can delete the object before the task runs;
    // Start is then skipped.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&FetchPipeLoader::Start, weak_factory_.GetWeakPtr()));
  }

  // net::UrlLoader: the page's; the fetch runs on its own.
  void FollowRedirect(std::vector<std::string>, net::HttpRequestHeaders) override {}
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

  // net::UrlLoaderClient: the fetched URL's.
  void OnReceiveRedirect(const net::RedirectInfo&, net::UrlResponseHead) override {
    // The fetch waits for this call. No header is removed or changed, and client_ hears nothing of
    // the redirect.
    fetch_loader_->FollowRedirect({}, net::HttpRequestHeaders());
  }
  void OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string> cached_metadata) override {
    // Done before the head is moved on. A response without HTTP headers has nothing to add to and
    // passes unchanged.
    if (allow_every_origin_ && head.headers) AllowEveryOrigin(head.headers.get());
    client_->OnReceiveResponse(std::move(head), std::move(body), std::move(cached_metadata));
  }
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override {
    client_->OnComplete(status);
    delete this;
  }

 private:
  ~FetchPipeLoader() override = default;

  void Start() {
    BrowserProcessObject* root = BrowserProcessObject::Get();
    if (!root) return CompleteAndDelete(net::ERR_FAILED);
    root->system_network_context()->CreateUrlLoaderFactory(factory_.BindNewPipeAndPassReceiver(), {});
    factory_->CreateLoaderAndStart(fetch_loader_.BindNewPipeAndPassReceiver(), 0, 0, request_,
                                   fetch_client_.BindNewPipeAndPassRemote(), traffic_annotation_);
    // Covers a network side that goes away before OnComplete; without it the page would wait for
    // an end that does not come.
    fetch_client_.set_disconnect_handler(
        base::BindOnce(&FetchPipeLoader::CompleteAndDelete, base::Unretained(this), static_cast<int>(net::ERR_FAILED)));
  }

  // Ends a load that the fetch did not complete itself: a dropped page loader, no process object,
  // or a lost fetch client.
  void CompleteAndDelete(int net_error) {
    client_->OnComplete(net::UrlLoaderCompletionStatus(net_error));
    delete this;
  }

  const net::ResourceRequest request_;
  ipc::Receiver<net::UrlLoader> loader_{this};
  ipc::Remote<net::UrlLoaderClient> client_;
  const net::TrafficAnnotation traffic_annotation_;
  const bool allow_every_origin_;
  // Unbound until Start runs, like the two ends below.
  ipc::Remote<net::UrlLoaderFactory> factory_;
  ipc::Remote<net::UrlLoader> fetch_loader_;
  ipc::Receiver<net::UrlLoaderClient> fetch_client_{this};
  // Declared last so that it is destroyed first and voids the weak pointers before the other
  // members go.
  base::WeakPtrFactory<FetchPipeLoader> weak_factory_{this};
};

}  // namespace

void StartFetchResponse(v8::Isolate* isolate, v8::Local<v8::Object> answer, const net::ResourceRequest& request,
                        ipc::PendingReceiver<net::UrlLoader> loader, ipc::PendingRemote<net::UrlLoaderClient> client,
                        const net::TrafficAnnotation& traffic_annotation, bool allow_every_origin) {
  binding::Dictionary fields(isolate, answer);
  // The page's headers go along; nothing else of its request does.
  net::ResourceRequest fetch;
  fetch.headers = request.headers;
  std::string href, referrer;
  fields.Get("href", &href);
  fetch.url = net::Url(href);
  if (fields.Get("referrer", &referrer)) fetch.referrer = net::Url(referrer);
  // Without a verb the page's method is used, so a page's POST stays a POST.
  if (!fields.Get("verb", &fetch.method)) fetch.method = request.method;
  v8::Local<v8::Object> upload;
  std::string content_type, data;
  if (fetch.method != "GET" && fetch.method != "HEAD" && fields.Get("bodyParts", &upload)) {
    binding::Dictionary parts(isolate, upload);
    // A body needs both texts. With verb "POST", payloadType "text/plain" and data "a=1", the
    // fetch carries 3 bytes, and SetHeader replaces a Content-Type copied from the page.
    if (parts.Get("payloadType", &content_type) && parts.Get("data", &data)) {
      fetch.request_body = base::MakeRefCounted<net::ResourceRequestBody>();
      fetch.request_body->AppendBytes(std::vector<uint8_t>(data.begin(), data.end()));
      fetch.headers.SetHeader("Content-Type", content_type);
    }
  }
  if (!fetch.url.is_valid()) {
    // No pipe loader exists yet, so the client is completed directly.
    return CompleteUrlLoad(std::move(client), net::UrlLoaderCompletionStatus(net::ERR_INVALID_URL));
  }
  new FetchPipeLoader(std::move(fetch), std::move(loader), std::move(client), traffic_annotation, allow_every_origin);
}

}  // namespace browser
