/*
 * Carries request events to script listeners and the script's answers back. SetListener fills two
 * maps, blocking and reporting, and Match picks the entry whose filter takes the request. A
 * blocking Run method stores a PendingAnswer under the request's id, calls the listener and
 * returns net::ERR_IO_PENDING; the matching answer method takes that record out, writes the result
 * through its pointers and posts its continuation. Reporting methods go through Report and expect
 * no answer. A record must be stored before its listener runs and dropped when the request ends,
 * because its pointers lead into the caller's storage.
 */
#include "src/browser/net/api/request_listeners.h"

#include <node.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/gin/converter.h"
#include "engine/gin/object_template_builder.h"
#include "engine/net/net_errors.h"
#include "src/binding/call_arguments.h"
#include "src/binding/current_environment.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/function_template.h"
#include "src/binding/http_headers_converter.h"
#include "src/binding/lazy_frame_property.h"
#include "src/binding/locker.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/translated_callback.h"
#include "src/binding/upload_body_converter.h"
#include "src/binding/url_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/session/session_context.h"
#include "src/runtime/process_warning.h"

namespace api {

// A linear scan, because the table is sorted by text and not by type. kOther has no row, so it
// falls through to kOtherLoadName.
std::string_view LoadCategoryName(net::ResourceType type) {
  for (const ResourceTypeName& entry : kResourceTypeNames) {
    if (entry.type == type) return entry.text;
  }
  return kOtherLoadName;
}

namespace {

// The type a filter names, or kOther for a text that names none exactly.
net::ResourceType TypeFromName(std::string_view text) {
  // The binary search relies on the table's order by text. It finds the first entry not less than
  // the text, which need not be equal: "frame" lands on "image" and "xhr" on the end, and both
  // give kOther.
  auto found = std::lower_bound(kResourceTypeNames.begin(), kResourceTypeNames.end(), text,
                                [](const ResourceTypeName& entry, std::string_view t) { return entry.text < t; });
  return found != kResourceTypeNames.end() && found->text == text ? found->type : net::ResourceType::kOther;
}

// A list of texts read with a plain property read (an inherited property counts); false when the value is
// missing or not an array of strings.
bool ReadTextList(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key, std::set<std::string>* out) {
  // Texts are gathered in a local set and moved out only at the end, so a failure halfway leaves
  // *out as it was. An empty array succeeds with an empty set, and duplicates collapse.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  if (!object->Get(context, gin::StringToV8(isolate, key)).ToLocal(&value) || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::set<std::string> texts;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element) || !element->IsString()) return false;
    texts.insert(gin::V8ToString(isolate, element));
  }
  *out = std::move(texts);
  return true;
}

// A read that fails, for instance because a getter threw, gives undefined, so callers can test the
// value's type without first checking for an empty handle.
v8::Local<v8::Value> ReadProperty(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key) {
  v8::Local<v8::Value> value;
  if (!object->Get(isolate->GetCurrentContext(), gin::StringToV8(isolate, key)).ToLocal(&value)) {
    return v8::Undefined(isolate);
  }
  return value;
}

// A failed set is ignored: the details object then lacks that one property and the listener is
// still called.
void SetValue(v8::Isolate* isolate, v8::Local<v8::Object> object, std::string_view key, v8::Local<v8::Value> value) {
  std::ignore = object->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, key), value);
}

void SetText(v8::Isolate* isolate, v8::Local<v8::Object> object, std::string_view key, std::string_view text) {
  SetValue(isolate, object, key, gin::StringToV8(isolate, text));
}

// Names as received, one array of values per name in line order.
v8::Local<v8::Object> ResponseHeadersObject(v8::Isolate* isolate, const net::HttpResponseHeaders& headers) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const net::HttpResponseHeaders::Header& header : headers.headers()) {
    v8::Local<v8::String> name = gin::StringToV8(isolate, header.name);
    v8::Local<v8::Value> list;
    // The first line of a name finds no array and starts one; later lines append to it. Two
    // Set-Cookie lines "a" and "b" become {"Set-Cookie": ["a", "b"]}. The array test also covers
    // names that Object.prototype already has, such as toString, whose inherited value is a
    // function. Property names are case-sensitive, so two spellings of one header get two lists.
    if (!object->Get(context, name).ToLocal(&list) || !list->IsArray()) {
      list = v8::Array::New(isolate);
      std::ignore = object->Set(context, name, list);
    }
    v8::Local<v8::Array> array = list.As<v8::Array>();
    std::ignore = array->Set(context, array->Length(), gin::StringToV8(isolate, header.value));
  }
  return object;
}

// Milliseconds since the Unix epoch.
double EventTime() { return base::Time::Now().InMillisecondsFSinceUnixEpoch(); }

// A body whose elements are bytes and file ranges only: the converter hands the getters of pipe elements to the
// script, which would take them from the request.
bool CanShowBody(const net::ResourceRequestBody& body) {
  return std::all_of(body.elements().begin(), body.elements().end(), [](const net::DataElement& element) {
    return element.kind() == net::DataElement::Kind::kBytes || element.kind() == net::DataElement::Kind::kFile;
  });
}

void Warn(v8::Isolate* isolate, const std::string& message) {
  // Without a current environment there is nowhere to emit the warning, and it is dropped.
  if (node::Environment* environment = binding::CurrentEnvironment(isolate)) {
    runtime::EmitProcessWarning(environment, message, "Warning");
  }
}

}  // namespace

// Everything a listener call needs around it: the isolate's lock, a handle scope, the listener's own context
// with its microtask scope. ready() is false when the function's environment has gone.
class RequestListeners::ListenerCall {
 public:
  // The order of the members is the order of setup: the lock comes before the handle scope, and
  // the handle scope before the first local handle. Destruction runs backwards, so the microtask
  // scope closes while the context is still entered and the isolate still locked. The function is
  // copied into a local handle, so a listener that clears or replaces itself during the call does
  // not pull the running function away.
  ListenerCall(v8::Isolate* isolate, const v8::Global<v8::Function>& function)
      : isolate_(isolate), locker_(isolate), handle_scope_(isolate), function_(function.Get(isolate)) {
    if (!function_->GetCreationContext().ToLocal(&context_)) return;
    context_scope_.emplace(context_);
    // Stopping here leaves ready_ false with the context already entered; the destructor leaves it
    // again, so callers may simply return.
    if (!node::GetCurrentEnvironment(context_)) return;
    microtasks_.emplace(isolate, context_->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                        v8::MicrotasksScope::kRunMicrotasks);
    ready_ = true;
  }

  bool ready() const { return ready_; }
  v8::Local<v8::Context> context() const { return context_; }

  // As a top-level callback of the script runtime: what it throws is reported as uncaught. False when it threw.
  bool Run(std::vector<v8::Local<v8::Value>> arguments) {
    // The outer scope is what makes the empty-result test work: an outermost MakeCallback turns a
    // throw into undefined, while one nested in a CallbackScope returns an empty handle. The scope
    // closes after the result is computed, and its closing can run further script such as
    // next-tick callbacks.
    node::CallbackScope callback_scope(isolate_, v8::Object::New(isolate_), {0, 0});
    return !node::MakeCallback(isolate_, function_, function_, static_cast<int>(arguments.size()), arguments.data(),
                               {0, 0})
                .IsEmpty();
  }

 private:
  v8::Isolate* const isolate_;
  binding::Locker locker_;
  v8::HandleScope handle_scope_;
  v8::Local<v8::Function> function_;
  v8::Local<v8::Context> context_;
  std::optional<v8::Context::Scope> context_scope_;
  std::optional<binding::MicrotaskGuard> microtasks_;
  bool ready_ = false;
};

// static
std::pair<v8::Local<v8::Object>, RequestListeners*> RequestListeners::Create(v8::Isolate* isolate,
                                                                             browser::SessionContext* context) {
  auto* listeners = new RequestListeners(isolate, context);
  v8::Local<v8::Object> wrapper;
  if (!listeners->GetWrapper(isolate).ToLocal(&wrapper)) {
    // Deleting runs the destructor, which also empties the hooks slot that the constructor has
    // just filled.
    delete listeners;
    return {};
  }
  return {wrapper, listeners};
}

RequestListeners::RequestListeners(v8::Isolate* isolate, browser::SessionContext* context)
    : isolate_(isolate), slot_(browser::WebRequestHooksSlot::ForProfile(context)) {
  // The slot gets a weak pointer and so does not keep this object alive. The body runs after all
  // members are initialised, so weak_factory_ is ready to hand one out.
  slot_->set_hooks(weak_factory_.GetWeakPtr());
}

// Pending answers go without their callbacks running: the proxies end their requests through their own links.
RequestListeners::~RequestListeners() { slot_->set_hooks(base::WeakPtr<browser::WebRequestHooks>()); }

gin::ObjectTemplateBuilder RequestListeners::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // Each setter is a template instance with its event fixed at compile time, so a script method
  // needs no event argument and all eight end in SetListener.
  const auto bind = [isolate](auto member) {
    return binding::CreateMemberFunctionTemplate(isolate, member, kTypeName);
  };
  return gin::ObjectTemplateBuilder(isolate, kTypeName)
      .SetMethod("interceptStart", bind(&RequestListeners::SetBlockingListener<kStart>))
      .SetMethod("interceptHeaders", bind(&RequestListeners::SetBlockingListener<kHeaders>))
      .SetMethod("interceptResponse", bind(&RequestListeners::SetBlockingListener<kResponse>))
      .SetMethod("watchHeadersSent", bind(&RequestListeners::SetReportingListener<kHeadersSent>))
      .SetMethod("watchRedirect", bind(&RequestListeners::SetReportingListener<kRedirect>))
      .SetMethod("watchResponseBegin", bind(&RequestListeners::SetReportingListener<kResponseBegin>))
      .SetMethod("watchFailure", bind(&RequestListeners::SetReportingListener<kFailure>))
      .SetMethod("watchFinish", bind(&RequestListeners::SetReportingListener<kFinish>));
}

// Blocking and reporting events are numbered separately, both from 0: kStart and kHeadersSent
// share a key. That is why each kind has its own map and the two setters must not swap them.
template <RequestListeners::BlockingEvent kEvent>
void RequestListeners::SetBlockingListener(binding::CallArguments* args) {
  SetListener(blocking_, kEvent, args);
}

template <RequestListeners::ReportingEvent kEvent>
void RequestListeners::SetReportingListener(binding::CallArguments* args) {
  SetListener(reporting_, kEvent, args);
}

// Everything is checked before the map is touched, so a call that throws leaves the event's
// present listener and filter in force. The filter is optional and shifts the listener's position:
// (listener) reads index 0, (filter, listener) reads index 1.
void RequestListeners::SetListener(ListenerMap& map, int32_t event, binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::ErrorRaiser errors(isolate);
  std::set<std::string> url_texts, type_texts;
  v8::Local<v8::Value> first = args->Argument(0);
  int listener_index = 0;
  // A function is an object too, so it has to be excluded here or a lone listener would be read as
  // a filter. Null is not an object to V8, so a lone null goes on to clear the listener.
  if (args->Length() > 0 && first->IsObject() && !first->IsFunction()) {
    if (!ReadTextList(isolate, first.As<v8::Object>(), "urls", &url_texts)) {
      return errors.ThrowTypeError(kRequestFilterShapeMessage);
    }
    // A "types" that is no array of strings filters nothing.
    if (!ReadTextList(isolate, first.As<v8::Object>(), "types", &type_texts)) type_texts.clear();
    listener_index = 1;
  }
  std::set<net::UrlPattern> patterns;
  for (const std::string& text : url_texts) {
    net::UrlPattern pattern;
    const net::UrlPattern::ParseResult result = pattern.Parse(text);
    if (result != net::UrlPattern::ParseResult::kSuccess) {
      return errors.ThrowTypeError(std::string(kInvalidUrlPatternPrefix) + text + ": " +
                                   std::string(net::UrlPattern::ParseResultText(result)));
    }
    patterns.insert(std::move(pattern));
  }
  std::set<net::ResourceType> types;
  for (const std::string& text : type_texts) {
    const net::ResourceType type = TypeFromName(text);
    // kOther doubles as the mark for an unknown name, so the text "other" is rejected as well, and
    // no stored type set ever contains kOther.
    if (type == net::ResourceType::kOther) return errors.ThrowTypeError(kInvalidResourceTypePrefix + text);
    types.insert(type);
  }
  // With a filter alone the length is 1 and the index 1, so this throws; a call with no arguments
  // has 0 and 0 and throws too.
  if (args->Length() <= listener_index) return errors.ThrowTypeError(kRequestListenerMessage);
  v8::Local<v8::Value> listener = args->Argument(listener_index);
  // Clearing affects later events only. Answers already awaited live in pending_ under their
  // request ids and can still arrive.
  if (listener->IsNull()) {
    map.erase(event);
    return;
  }
  if (!listener->IsFunction()) return errors.ThrowTypeError(kRequestListenerMessage);
  // Creates the entry or reuses the old one; all three fields are overwritten, so nothing of an
  // earlier filter survives.
  ListenerInfo& info = map[event];
  info.patterns = std::move(patterns);
  info.types = std::move(types);
  info.function.Reset(isolate, listener.As<v8::Function>());
}

// An entry exists only while a listener is set, because null erases it, so empty maps mean that no
// event has a listener.
bool RequestListeners::HasListeners() const { return !blocking_.empty() || !reporting_.empty(); }

// The returned pointer leads into the map and is good only until script can run, since a listener
// may call a setter. Callers use it just to build their ListenerCall.
const RequestListeners::ListenerInfo* RequestListeners::Match(const ListenerMap& map, int32_t event,
                                                              const browser::RequestDescriptor& descriptor) const {
  auto found = map.find(event);
  if (found == map.end()) return nullptr;
  const ListenerInfo& info = found->second;
  // An empty set filters nothing; otherwise one matching pattern is enough. Both filters must
  // pass: with types {kImage}, a script request is refused even if its URL matches.
  if (!info.patterns.empty() &&
      std::none_of(info.patterns.begin(), info.patterns.end(),
                   [&](const net::UrlPattern& pattern) { return pattern.MatchesUrl(descriptor.url); })) {
    return nullptr;
  }
  // As kOther cannot be named in a filter, requests of that type reach only listeners without a
  // types filter.
  if (!info.types.empty() && !info.types.contains(descriptor.resource_type)) return nullptr;
  return &info;
}

v8::Local<v8::Object> RequestListeners::BuildDetails(v8::Local<v8::Context> context,
                                                     const browser::RequestDescriptor& descriptor,
                                                     const net::ResourceRequest& request) {
  v8::Isolate* isolate = isolate_;
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  // Script numbers are doubles, which hold integers exactly up to 2^53.
  SetValue(isolate, details, "requestNumber", v8::Number::New(isolate, static_cast<double>(descriptor.id)));
  SetText(isolate, details, "href", descriptor.url.spec());
  SetText(isolate, details, "verb", descriptor.method);
  SetValue(isolate, details, "eventTime", v8::Number::New(isolate, EventTime()));
  SetText(isolate, details, "loadCategory", LoadCategoryName(descriptor.resource_type));
  if (!descriptor.remote_address.empty()) SetText(isolate, details, "peerAddress", descriptor.remote_address);
  // These four properties appear together or not at all, so events before a response lack them
  // instead of showing empty values.
  if (descriptor.response_headers) {
    SetValue(isolate, details, "cached", v8::Boolean::New(isolate, descriptor.from_cache));
    SetText(isolate, details, "statusLine", descriptor.response_headers->status_line());
    SetValue(isolate, details, "httpStatus", v8::Integer::New(isolate, descriptor.response_headers->response_code()));
    SetValue(isolate, details, "responseHeaders", ResponseHeadersObject(isolate, *descriptor.response_headers));
  }
  // The ids may no longer lead to a frame, and a frame may belong to no WebPage; the listener is
  // still called then, just without the properties concerned.
  if (content::RenderFrameHost* frame =
          content::RenderFrameHost::FromID(descriptor.render_process_id, descriptor.frame_routing_id)) {
    binding::Dictionary dictionary(isolate, details);
    binding::SetLazyFrameProperty(dictionary, "sourceFrame",
                                  {descriptor.render_process_id, descriptor.frame_routing_id}, v8::None);
    if (WebPage* page = WebPage::FromEngineContents(content::WebContents::FromRenderFrameHost(frame))) {
      v8::Local<v8::Object> wrapper = page->GetWrapper();
      if (!wrapper.IsEmpty()) {
        SetValue(isolate, details, "page", wrapper);
        SetValue(isolate, details, "pageId", v8::Integer::New(isolate, page->GetId()));
      }
    }
  }
  SetText(isolate, details, "referrer", request.referrer.is_valid() ? request.referrer.spec() : std::string());
  // A body that fails the test is left out whole, not cut down to its readable elements.
  if (request.request_body && CanShowBody(*request.request_body)) {
    SetValue(isolate, details, "bodyParts",
             binding::Converter<scoped_refptr<net::ResourceRequestBody>>::ToScript(isolate, request.request_body));
  }
  return details;
}

// Calling the answer function with nothing is the same as passing undefined. The answer methods
// act only on objects, so either lets the request go on unchanged with net::OK.
void RequestListeners::TakeAnswer(uint64_t id, void (RequestListeners::*on_answer)(uint64_t, v8::Local<v8::Value>),
                                  binding::CallArguments* args) {
  // The call's arguments start at the list's next index.
  v8::Local<v8::Value> answer = args->PeekNext();
  (this->*on_answer)(id, answer.IsEmpty() ? v8::Undefined(args->isolate()).As<v8::Value>() : answer);
}

int32_t RequestListeners::CallBlocking(ListenerCall& call, uint64_t id, v8::Local<v8::Object> details,
                                       void (RequestListeners::*on_answer)(uint64_t, v8::Local<v8::Value>)) {
  // Held weakly: an answer after this object went does nothing.
  v8::Local<v8::Function> answer = binding::CreateFunctionFromCallback(
      isolate_,
      base::BindRepeating(
          [](base::WeakPtr<RequestListeners> self, uint64_t id,
             void (RequestListeners::*on_answer)(uint64_t, v8::Local<v8::Value>), binding::CallArguments* args) {
            if (self) self->TakeAnswer(id, on_answer, args);
          },
          weak_factory_.GetWeakPtr(), id, on_answer),
      /*one_time=*/true);
  // Taken before the call because the listener is arbitrary script, after which this object may be
  // gone and pending_ must not be touched unchecked.
  base::WeakPtr<RequestListeners> alive = weak_factory_.GetWeakPtr();
  // Pending is also the result when the listener answered during the call: the record is then
  // already taken and the outcome comes with the posted continuation.
  if (call.Run({details, answer})) return net::ERR_IO_PENDING;
  // A listener that threw never answers: its request fails rather than wait for ever.
  if (alive) pending_.erase(id);
  return net::ERR_FAILED;
}

template <typename AddExtras>
void RequestListeners::Report(ReportingEvent event, const browser::RequestDescriptor& descriptor,
                              const net::ResourceRequest& request, AddExtras add_extras) {
  // No matching listener, or one whose environment is gone, ends the report before any details
  // object is built.
  const ListenerInfo* listener = Match(reporting_, event, descriptor);
  if (!listener) return;
  ListenerCall call(isolate_, listener->function);
  if (!call.ready()) return;
  v8::Local<v8::Object> details = BuildDetails(call.context(), descriptor, request);
  add_extras(isolate_, details);
  std::ignore = call.Run({details});
}

int32_t RequestListeners::RunStartListener(const browser::RequestDescriptor& descriptor,
                                           const net::ResourceRequest& request, Completion completion,
                                           net::Url* redirect_url) {
  const ListenerInfo* listener = Match(blocking_, kStart, descriptor);
  // net::OK here means that nobody will answer: the completion is destroyed without running and
  // the caller goes on by itself. The same holds for the check of ready() below and for the other
  // two blocking methods.
  if (!listener) return net::OK;
  ListenerCall call(isolate_, listener->function);
  if (!call.ready()) return net::OK;
  // Stored before the listener runs, because it may call the answer function at once and
  // OnStartAnswer must find the record. Assigning a fresh PendingAnswer clears whatever an earlier
  // stage of the same request left under this id. The reference stays good while fields are
  // filled, since inserting into a std::map moves no elements.
  PendingAnswer& pending = pending_[descriptor.id] = PendingAnswer();
  pending.completion = std::move(completion);
  pending.redirect_url = redirect_url;
  pending.url = descriptor.url.spec();
  v8::Local<v8::Object> details = BuildDetails(call.context(), descriptor, request);
  SetText(isolate_, details, "redirectURL", redirect_url->is_valid() ? redirect_url->spec() : std::string());
  return CallBlocking(call, descriptor.id, details, &RequestListeners::OnStartAnswer);
}

int32_t RequestListeners::RunHeadersListener(const browser::RequestDescriptor& descriptor,
                                             const net::ResourceRequest& request, HeaderChange header_change,
                                             net::HttpRequestHeaders* headers) {
  const ListenerInfo* listener = Match(blocking_, kHeaders, descriptor);
  if (!listener) return net::OK;
  ListenerCall call(isolate_, listener->function);
  if (!call.ready()) return net::OK;
  PendingAnswer& pending = pending_[descriptor.id] = PendingAnswer();
  // This stage continues through header_change, which also reports the changed names, and leaves
  // completion empty; OnHeadersAnswer must therefore never run completion.
  pending.header_change = std::move(header_change);
  pending.headers = headers;
  pending.url = descriptor.url.spec();
  v8::Local<v8::Object> details = BuildDetails(call.context(), descriptor, request);
  // The script gets its own rendering of the headers. Editing it changes nothing unless it comes
  // back in the answer, where OnHeadersAnswer writes it to *headers.
  SetValue(isolate_, details, "requestHeaders",
           binding::Converter<net::HttpRequestHeaders>::ToScript(isolate_, net::HttpRequestHeaders(*headers)));
  return CallBlocking(call, descriptor.id, details, &RequestListeners::OnHeadersAnswer);
}

int32_t RequestListeners::RunResponseListener(const browser::RequestDescriptor& descriptor,
                                              const net::ResourceRequest& request, Completion completion,
                                              const scoped_refptr<net::HttpResponseHeaders>& received_headers,
                                              scoped_refptr<net::HttpResponseHeaders>* override_headers) {
  const ListenerInfo* listener = Match(blocking_, kResponse, descriptor);
  if (!listener) return net::OK;
  ListenerCall call(isolate_, listener->function);
  if (!call.ready()) return net::OK;
  PendingAnswer& pending = pending_[descriptor.id] = PendingAnswer();
  pending.completion = std::move(completion);
  pending.override_headers = override_headers;
  // Copied as text, so the answer can fall back on it later without holding the received headers.
  // It is empty when there are none.
  pending.received_status_line = received_headers ? received_headers->status_line() : std::string();
  pending.url = descriptor.url.spec();
  v8::Local<v8::Object> details = BuildDetails(call.context(), descriptor, request);
  return CallBlocking(call, descriptor.id, details, &RequestListeners::OnResponseAnswer);
}

void RequestListeners::OnStartAnswer(uint64_t id, v8::Local<v8::Value> answer) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;  // the request has ended
  // The record leaves the map before the answer is read, since reading a property can run a
  // getter, and script run there must not find the same record again.
  PendingAnswer pending = std::move(found->second);
  pending_.erase(found);
  int32_t result = net::OK;
  if (answer->IsObject()) {
    v8::Local<v8::Object> object = answer.As<v8::Object>();
    // Any truthy value blocks, so {block: 1} does and {block: 0} does not. Blocking wins over a
    // redirectURL in the same answer, which is then not even read.
    if (ReadProperty(isolate_, object, "block")->BooleanValue(isolate_)) {
      result = net::ERR_BLOCKED_BY_CLIENT;
    } else if (v8::Local<v8::Value> target = ReadProperty(isolate_, object, "redirectURL"); target->IsString()) {
      // A text that is no URL leaves the request where it was going.
      net::Url url(gin::V8ToString(isolate_, target));
      if (url.is_valid()) *pending.redirect_url = url;
    }
  }
  // Posted, not run here: the answer may come while RunStartListener is still on the stack, and
  // its caller has to see net::ERR_IO_PENDING before the completion arrives. The redirect target
  // is already written by then.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(std::move(pending.completion), result));
}

void RequestListeners::OnHeadersAnswer(uint64_t id, v8::Local<v8::Value> answer) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;
  PendingAnswer pending = std::move(found->second);
  pending_.erase(found);
  int32_t result = net::OK;
  // Both sets stay empty when the request is blocked or the answer carries no headers object, and
  // *headers is then unchanged.
  std::set<std::string> removed_names, set_names;
  if (answer->IsObject()) {
    v8::Local<v8::Object> object = answer.As<v8::Object>();
    if (ReadProperty(isolate_, object, "block")->BooleanValue(isolate_)) {
      result = net::ERR_BLOCKED_BY_CLIENT;
    } else if (v8::Local<v8::Value> given = ReadProperty(isolate_, object, "requestHeaders"); given->IsObject()) {
      net::HttpRequestHeaders replacement;
      // A failed conversion may have filled part of the set; clearing it makes the replacement
      // empty, so every current header counts as removed.
      if (!binding::Converter<net::HttpRequestHeaders>::FromScript(isolate_, given, &replacement)) replacement.Clear();
      // The given headers replace the whole set instead of adding to it, and the two loops work
      // out the difference. With A: 1 and B: 2 current and A: 1 and C: 3 given, B is removed, C is
      // set and A is in neither set. This has to come before the move below, which overwrites the
      // old headers.
      for (const net::HttpRequestHeaders::Header& header : pending.headers->headers()) {
        if (!replacement.HasHeader(header.name)) removed_names.insert(header.name);
      }
      for (const net::HttpRequestHeaders::Header& header : replacement.headers()) {
        if (pending.headers->GetHeader(header.name) != header.value) set_names.insert(header.name);
      }
      *pending.headers = std::move(replacement);
    }
  }
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(std::move(pending.header_change), std::move(removed_names), std::move(set_names), result));
}

void RequestListeners::OnResponseAnswer(uint64_t id, v8::Local<v8::Value> answer) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;
  PendingAnswer pending = std::move(found->second);
  pending_.erase(found);
  int32_t result = net::OK;
  if (answer->IsObject()) {
    v8::Local<v8::Object> object = answer.As<v8::Object>();
    if (ReadProperty(isolate_, object, "block")->BooleanValue(isolate_)) {
      result = net::ERR_BLOCKED_BY_CLIENT;
    } else if (v8::Local<v8::Value> given = ReadProperty(isolate_, object, "responseHeaders"); given->IsObject()) {
      // The status line counts only beside responseHeaders: an answer with statusLine alone never
      // gets here and changes nothing. One that is no string leaves the received line in place.
      std::string status_line = pending.received_status_line;
      if (v8::Local<v8::Value> line = ReadProperty(isolate_, object, "statusLine"); line->IsString()) {
        status_line = gin::V8ToString(isolate_, line);
      }
      scoped_refptr<net::HttpResponseHeaders> converted;
      // A CR or LF would end the status line early and turn the rest into another header line, so
      // such a line rejects the whole replacement, just as a failed conversion does. The request
      // itself still continues with net::OK.
      if (!binding::Converter<scoped_refptr<net::HttpResponseHeaders>>::FromScript(isolate_, given, &converted) ||
          status_line.find_first_of("\r\n") != std::string::npos) {
        // Never a half-applied set.
        Warn(isolate_, "The replacement response headers of " + pending.url + " do not convert and were ignored");
      } else {
        // A new object is built because the status line is given at construction; from the
        // converted set only the names and values are taken over.
        auto headers = base::MakeRefCounted<net::HttpResponseHeaders>(status_line);
        for (const net::HttpResponseHeaders::Header& header : converted->headers()) {
          headers->AddHeader(header.name, header.value);
        }
        *pending.override_headers = std::move(headers);
      }
    }
  }
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(std::move(pending.completion), result));
}

void RequestListeners::ReportHeadersSent(const browser::RequestDescriptor& descriptor,
                                         const net::ResourceRequest& request, const net::HttpRequestHeaders& headers) {
  // The lambda may capture by reference because Report calls it before returning and does not keep
  // it.
  Report(kHeadersSent, descriptor, request, [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
    SetValue(isolate, details, "requestHeaders",
             binding::Converter<net::HttpRequestHeaders>::ToScript(isolate, headers));
  });
}

void RequestListeners::ReportRedirect(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                                      const net::Url& new_url) {
  Report(kRedirect, descriptor, request, [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
    SetText(isolate, details, "redirectURL", new_url.spec());
  });
}

void RequestListeners::ReportResponseBegin(const browser::RequestDescriptor& descriptor,
                                           const net::ResourceRequest& request) {
  Report(kResponseBegin, descriptor, request, [](v8::Isolate*, v8::Local<v8::Object>) {});
}

void RequestListeners::ReportFinish(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                                    int32_t net_error) {
  // Dropped before Report, which returns early when no listener matches. An answer that comes
  // during or after the finish listener finds no record and does nothing.
  pending_.erase(descriptor.id);
  Report(kFinish, descriptor, request, [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
    SetText(isolate, details, "failure", net::ErrorToString(net_error));
  });
}

void RequestListeners::ReportFailure(const browser::RequestDescriptor& descriptor, const net::ResourceRequest& request,
                                     int32_t net_error) {
  // As in ReportFinish, the record goes first, so a late answer cannot write through pointers into
  // a request that has ended.
  pending_.erase(descriptor.id);
  Report(kFailure, descriptor, request, [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
    SetText(isolate, details, "failure", net::ErrorToString(net_error));
  });
}

// For a request that ends without a finish or failure report. One of the three must be called
// before the storage behind the record's pointers goes away; erasing an id with no record does no
// harm.
void RequestListeners::ForgetRequest(const browser::RequestDescriptor& descriptor) { pending_.erase(descriptor.id); }

}  // namespace api
