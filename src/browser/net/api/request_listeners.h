#pragma once

// The web-request object of one browsing profile (`session.requestHooks`, class RequestHooks): the main script
// sets one listener per event, each with an optional filter {urls: [URL patterns], types: [resource types]},
// and the profile's request proxies call it for every request they carry (browser::WebRequestHooks).
//
//   blocking, listener(details, answer)        interceptStart, interceptHeaders, interceptResponse
//   reporting, listener(details)               watchHeadersSent, watchRedirect, watchResponseBegin,
//                                              watchFailure, watchFinish
//
// A setter takes ([filter,] listener); null clears the event's listener, a new one replaces the old one and its
// filter. The answer function is one-time; its answer (an object) may carry `block`, `redirectURL` (start),
// `requestHeaders` (headers), `statusLine` with `responseHeaders` (response). Every continuation runs in a task
// of its own after the answer function returned. A blocking listener that throws fails its request with
// net::ERR_FAILED (the exception reported as an uncaught one); replacement response headers that do not convert
// change nothing (a process warning names the request); a `redirectURL` that does not parse is ignored.
//
// Made on the first read of `session.requestHooks` and kept by the session for its lifetime; the profile's
// proxies find it through the profile's WebRequestHooksSlot. Main thread only.

#include <v8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/net/resource_type.h"
#include "engine/net/url_pattern.h"
#include "src/browser/net/web_request_hooks.h"

namespace binding {
class CallArguments;
}

namespace browser {
class SessionContext;
}

namespace api {

inline constexpr char kRequestFilterShapeMessage[] = "The filter's \"urls\" must be an array of URL pattern strings";
inline constexpr char kRequestListenerMessage[] = "The listener must be a function or null";
inline constexpr char kInvalidUrlPatternPrefix[] = "Invalid URL pattern ";
inline constexpr char kInvalidResourceTypePrefix[] = "Invalid type ";

// The script names of the engine's resource types 0 to 11, sorted by text; kOther reads as kOtherLoadName.
struct ResourceTypeName {
  std::string_view text;
  net::ResourceType type;
};
inline constexpr std::array<ResourceTypeName, 12> kResourceTypeNames = {{
    {"beacon", net::ResourceType::kBeacon},
    {"fetch", net::ResourceType::kFetch},
    {"font", net::ResourceType::kFont},
    {"image", net::ResourceType::kImage},
    {"mainFrame", net::ResourceType::kMainFrame},
    {"media", net::ResourceType::kMedia},
    {"object", net::ResourceType::kObject},
    {"script", net::ResourceType::kScript},
    {"stylesheet", net::ResourceType::kStylesheet},
    {"subFrame", net::ResourceType::kSubFrame},
    {"webSocket", net::ResourceType::kWebSocket},
    {"worker", net::ResourceType::kWorker},
}};
static_assert(std::is_sorted(kResourceTypeNames.begin(), kResourceTypeNames.end(),
                             [](const ResourceTypeName& a, const ResourceTypeName& b) { return a.text < b.text; }));
inline constexpr char kOtherLoadName[] = "other";
std::string_view LoadCategoryName(net::ResourceType type);

class RequestListeners : public gin::Wrappable<RequestListeners>, public browser::WebRequestHooks {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "RequestHooks";

  // (empty, null) when no script object can be made.
  static std::pair<v8::Local<v8::Object>, RequestListeners*> Create(v8::Isolate* isolate,
                                                                    browser::SessionContext* context);

  RequestListeners(const RequestListeners&) = delete;
  RequestListeners& operator=(const RequestListeners&) = delete;
  ~RequestListeners() override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

  // browser::WebRequestHooks:
  bool HasListeners() const override;
  int32_t RunStartListener(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                           Completion completion, net::Url* redirect_url) override;
  int32_t RunHeadersListener(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                             HeaderChange header_change, net::HttpRequestHeaders* headers) override;
  int32_t RunResponseListener(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                              Completion completion, const scoped_refptr<net::HttpResponseHeaders>& received_headers,
                              scoped_refptr<net::HttpResponseHeaders>* override_headers) override;
  void ReportHeadersSent(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                         const net::HttpRequestHeaders& headers) override;
  void ReportRedirect(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                      const net::Url& new_url) override;
  void ReportResponseBegin(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request) override;
  void ReportFinish(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                    int32_t net_error) override;
  void ReportFailure(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                     int32_t net_error) override;
  void ForgetRequest(const browser::RequestDescriptor& descriptor) override;

 private:
  enum BlockingEvent : int32_t { kStart = 0, kHeaders = 1, kResponse = 2 };
  enum ReportingEvent : int32_t { kHeadersSent = 0, kRedirect = 1, kResponseBegin = 2, kFinish = 3, kFailure = 4 };

  struct ListenerInfo {
    std::set<net::UrlPattern> patterns;
    std::set<net::ResourceType> types;
    v8::Global<v8::Function> function;
  };
  // What a waiting blocking listener's answer goes to.
  struct PendingAnswer {
    Completion completion;
    HeaderChange header_change;
    net::HttpRequestHeaders* headers = nullptr;
    scoped_refptr<net::HttpResponseHeaders>* override_headers = nullptr;
    std::string received_status_line;
    net::Url* redirect_url = nullptr;
    // Names the request in warnings.
    std::string url;
  };
  using ListenerMap = std::map<int32_t, ListenerInfo>;

  RequestListeners(v8::Isolate* isolate, browser::SessionContext* context);

  template <BlockingEvent kEvent>
  void SetBlockingListener(binding::CallArguments* args);
  template <ReportingEvent kEvent>
  void SetReportingListener(binding::CallArguments* args);
  void SetListener(ListenerMap& map, int32_t event, binding::CallArguments* args);

  class ListenerCall;

  // The listener of the event when it takes the request, else null.
  const ListenerInfo* Match(const ListenerMap& map, int32_t event, const browser::RequestDescriptor& descriptor) const;
  // The common details, then "referrer" and `bodyParts`.
  v8::Local<v8::Object> BuildDetails(v8::Local<v8::Context> context, const browser::RequestDescriptor& descriptor,
                                     const net::ResourceRequest& request);
  // Calls a blocking listener with (details, answer) for request `id`, whose pending record is stored, the
  // answer going to `on_answer`: net::ERR_IO_PENDING, or net::ERR_FAILED when the listener threw (its record is
  // then dropped).
  int32_t CallBlocking(ListenerCall& call, uint64_t id, v8::Local<v8::Object> details,
                       void (RequestListeners::*on_answer)(uint64_t, v8::Local<v8::Value>));
  // Calls the reporting listener of `event`, when it takes the request, with the details and what `add_extras`
  // (isolate, context, details) puts in.
  template <typename AddExtras>
  void Report(ReportingEvent event, const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
              AddExtras add_extras);
  // The answer function's call: the answer, or undefined.
  void TakeAnswer(uint64_t id, void (RequestListeners::*on_answer)(uint64_t, v8::Local<v8::Value>),
                  binding::CallArguments* args);
  void OnStartAnswer(uint64_t id, v8::Local<v8::Value> answer);
  void OnHeadersAnswer(uint64_t id, v8::Local<v8::Value> answer);
  void OnResponseAnswer(uint64_t id, v8::Local<v8::Value> answer);

  v8::Isolate* const isolate_;
  ListenerMap reporting_;
  ListenerMap blocking_;
  std::map<uint64_t, PendingAnswer> pending_;
  const scoped_refptr<browser::WebRequestHooksSlot> slot_;
  base::WeakPtrFactory<RequestListeners> weak_factory_{this};
};

}  // namespace api
