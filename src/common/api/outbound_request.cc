/*
 * Carries out one network request for a script and reports its progress as events on the script's
 * object. Create reads the options, builds the object, pins it against collection and calls Start;
 * from then on the loader's messages drive it through redirects, headers, body chunks and
 * completion. The body is read one chunk at a time, and the next read waits until the script
 * resumes. A successful request ends when the completion status is in and the body pipe is closed,
 * a failed one at once; Finish then sends the last event and Abort releases everything. Listeners
 * may abort during an event, so handlers with work left afterwards take a weak pointer first and
 * test it.
 */
#include "src/common/api/outbound_request.h"

#include <node_buffer.h>

#include <cstdio>
#include <span>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/gin/handle.h"
#include "engine/net/http_version.h"
#include "engine/net/net_errors.h"
#include "engine/net/redirect_util.h"
#include "engine/net/traffic_annotation.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/http_headers_converter.h"
#include "src/binding/locker.h"
#include "src/binding/network_record_converter.h"
#include "src/binding/script_function_call.h"
#include "src/binding/translated_callback.h"
#include "src/common/api/chunked_upload_source.h"
#include "src/common/api/outbound_request_host.h"
#include "src/common/api/outbound_request_options.h"

namespace api {
namespace {

// Why the runtime's scripts make requests, for the record of what the application sends.
constexpr net::TrafficAnnotation kScriptRequestAnnotation{.unique_id_hash_code = 56434577};

// One "data" chunk at most: a pipe's worth.
constexpr size_t kChunkBytes = 64 * 1024;

// OnReceiveRedirect asks this of both ends of a redirect to decide whether the current loader can
// follow it.
bool IsNetworkScheme(const net::Url& url) { return url.SchemeIs("http") || url.SchemeIs("https"); }

// "HTTP/1.1 404 Not Found" -> {1, 1} and "Not Found"; a line of another shape gives {0, 0} and "".
net::HttpVersion VersionOf(const std::string& status_line) {
  net::HttpVersion version;
  unsigned major = 0, minor = 0;
  // The longer form goes first, because "HTTP/%u" also matches "HTTP/1.1" and would lose the minor
  // number. "HTTP/2 200" fills only one number here and falls to the second form, which gives
  // major 2.
  if (std::sscanf(status_line.c_str(), "HTTP/%u.%u", &major, &minor) == 2) {
    version.major = static_cast<uint16_t>(major);
    version.minor = static_cast<uint16_t>(minor);
  } else if (std::sscanf(status_line.c_str(), "HTTP/%u", &major) == 1) {
    version.major = static_cast<uint16_t>(major);
  }
  return version;
}

std::string StatusTextOf(const std::string& status_line) {
  // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the text starts at 13. "HTTP/1.1
  // 200" has no second space and gives an empty text.
  const size_t code = status_line.find(' ');
  if (code == std::string::npos) return std::string();
  const size_t text = status_line.find(' ', code + 1);
  return text == std::string::npos ? std::string() : status_line.substr(text + 1);
}

v8::Local<v8::Object> ResponseDictionary(v8::Isolate* isolate, const net::UrlResponseHead& head) {
  // A response may come without headers. An empty set stands in for them, so that the fields below
  // can be read without a null test.
  scoped_refptr<net::HttpResponseHeaders> headers =
      head.headers ? head.headers : base::MakeRefCounted<net::HttpResponseHeaders>();
  binding::Dictionary response = binding::Dictionary::CreateEmpty(isolate);
  response.Set("httpStatus", headers->response_code());
  response.Set("statusMessage", StatusTextOf(headers->status_line()));
  response.Set("httpVersion", VersionOf(headers->status_line()));
  response.Set("httpFields", headers);
  // One entry per stored header line, in the stored order. A name that occurs in several lines
  // keeps its separate entries.
  v8::Local<v8::Array> raw = v8::Array::New(isolate, static_cast<int>(headers->headers().size()));
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  uint32_t index = 0;
  for (const net::HttpResponseHeaders::Header& line : headers->headers()) {
    binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
    entry.Set("lineName", line.name);
    entry.Set("lineValue", line.value);
    raw->Set(context, index++, entry.GetHandle()).Check();
  }
  response.Set("rawHeaders", v8::Local<v8::Value>(raw));
  response.Set("mimeType", head.mime_type);
  return response.GetHandle();
}

}  // namespace

// static
v8::Local<v8::Value> OutboundRequest::Create(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::ErrorRaiser errors(isolate);
  v8::Local<v8::Value> value = args->PeekNext();
  // Functions and arrays count as objects in V8, so IsObject() alone would let them through as
  // options.
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction() || value->IsArray()) {
    errors.ThrowTypeError(kRequestOptionsError);
    return {};
  }
  binding::Dictionary options(isolate, value.As<v8::Object>());
  OutboundRequestOptions parsed;
  if (!ReadOutboundRequestOptions(errors, options, &parsed)) return {};
  OutboundRequestHost* host = OutboundRequestHost::Get();
  if (!host) {
    errors.ThrowError(kNoRequestHostError);
    return {};
  }
  content::BrowserContext* profile = host->ChooseProfile(isolate, options);

  v8::Local<v8::Object> body_wrapper;
  if (!parsed.body_function.IsEmpty()) {
    // A script body becomes a pipe: the source holds the receiving end and the script's function,
    // and the request body gets the remote end. This has to happen before `parsed` moves into the
    // request below.
    ipc::PendingRemote<net::ChunkedDataPipeGetter> getter;
    gin::Handle<ChunkedUploadSource> source =
        ChunkedUploadSource::Create(isolate, getter.InitWithNewPipeAndPassReceiver(), parsed.body_function);
    if (source.IsEmpty()) return {};
    body_wrapper = source.ToV8().As<v8::Object>();
    parsed.request.request_body = base::MakeRefCounted<net::ResourceRequestBody>();
    parsed.request.request_body->AppendChunkedDataPipe(std::move(getter));
  }

  // The plain pointer is kept because the handle takes over ownership. It may be used only after
  // the handle proves not to be empty.
  auto* request = new OutboundRequest(isolate, profile, std::move(parsed));
  gin::Handle<OutboundRequest> handle = gin::CreateHandle(isolate, std::unique_ptr<OutboundRequest>(request));
  if (handle.IsEmpty()) return {};
  v8::Local<v8::Object> wrapper = handle.ToV8().As<v8::Object>();
  // From here the request keeps its own wrapper alive, so a script may drop its reference and
  // still get the events. Abort() lets go of it. The pin comes before Start(), which sets the
  // network work going.
  request->self_pin_.Reset(isolate, wrapper);
  if (!body_wrapper.IsEmpty()) request->body_pin_.Reset(isolate, body_wrapper);
  request->Start();
  return wrapper;
}

OutboundRequest::OutboundRequest(v8::Isolate* isolate, content::BrowserContext* profile, OutboundRequestOptions options)
    : isolate_(isolate), profile_(profile), request_(std::move(options)) {
  DCHECK_ON_MAIN_THREAD();
  // Create has already given the function to the upload source, so this copy is dropped and the
  // request does not hold on to it.
  request_.body_function.Clear();
}

OutboundRequest::~OutboundRequest() = default;

gin::ObjectTemplateBuilder OutboundRequest::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // Named in full: the binding layer's function of the same name is found through the cleanup base too.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, kTypeName)
      .SetMethod("abort", gin::CreateMemberFunctionTemplate(isolate, &OutboundRequest::Abort, kTypeName));
}

void OutboundRequest::Start() {
  // Start() also runs again after a redirect to another scheme. The old loader and receiver must
  // be gone by then, because both are bound anew below.
  loader_.reset();
  client_receiver_.reset();
  const net::ResourceRequest& request = request_.request;
  current_url_ = request.url;
  OutboundRequestHost* host = OutboundRequestHost::Get();
  // The request hears its own challenges, unless its process leaves them to the main process.
  ipc::PendingRemote<net::RequestObserver> observer;
  if (host && host->RequestsAnswerChallenges()) AddObserverReceiver(observer.InitWithNewPipeAndPassReceiver());
  factory_ = host ? host->SelectLoaderFactory(profile_, request.url, request_.option_word & kBypassSchemeHandlersBit,
                                              std::move(observer))
                  : nullptr;
  // Reached without a host as well as when the host offers no factory for the URL. The posted end
  // is tied to a weak pointer, so an abort() before it runs cancels it and no failure event
  // follows.
  if (!factory_) {
    // Never inside the factory's call: the script has no listener yet.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&OutboundRequest::Finish, weak_factory_.GetWeakPtr(), int{net::ERR_UNKNOWN_URL_SCHEME}));
    return;
  }
  ipc::PendingRemote<net::UrlLoaderClient> client;
  client_receiver_.Bind(client.InitWithNewPipeAndPassReceiver());
  // If the loader's side goes away before it reports completion, the request fails instead of
  // waiting forever. OnComplete resets the receiver, so a normal end does not come through here.
  client_receiver_.set_disconnect_handler(
      base::BindOnce(&OutboundRequest::Finish, weak_factory_.GetWeakPtr(), int{net::ERR_FAILED}));
  // The scheme handlers' bit is the runtime's own: the engine's loaders never see it.
  factory_->CreateLoaderAndStart(loader_.BindNewPipeAndPassReceiver(), 0,
                                 request_.option_word & ~kBypassSchemeHandlersBit, request, std::move(client),
                                 kScriptRequestAnnotation);
}

// Serves both as the script's abort() and as the last step of Finish. It sends no event itself,
// and a second call finds everything already released.
void OutboundRequest::Abort() {
  // This disarms posted tasks and the resume and answer functions a script may still hold, and it
  // tells handlers further up the stack that the request is over.
  weak_factory_.InvalidateWeakPtrs();
  loader_.reset();
  client_receiver_.reset();
  body_watcher_.Cancel();
  body_.reset();
  auth_responder_.reset();
  observers_.Clear();
  factory_ = nullptr;
  // Without the pins the wrapper, and this object with it, can be collected as soon as scripts
  // hold no reference.
  self_pin_.Reset();
  body_pin_.Reset();
}

// False when the wrapper or its context is no longer there. The results are local handles, so the
// caller needs an open handle scope.
bool OutboundRequest::WrapperAndContext(v8::Local<v8::Object>* wrapper, v8::Local<v8::Context>* context) {
  return GetWrapper(isolate_).ToLocal(wrapper) && (*wrapper)->GetCreationContext().ToLocal(context);
}

template <typename... Values>
void OutboundRequest::Emit(const char* name, const Values&... values) {
  // The lock covers just this event. Listeners run inside the call and may abort the request, so a
  // caller must test its state again before it goes on.
  binding::Locker locker(isolate_);
  binding::EmitPreventableEventInWrapperContext(isolate_, this, name, values...);
}

void OutboundRequest::OnReceiveRedirect(const net::RedirectInfo& redirect_info, net::UrlResponseHead head) {
  base::WeakPtr<OutboundRequest> self = weak_factory_.GetWeakPtr();
  Emit(kRedirectedEvent, redirect_info, head.headers);
  if (!self || !loader_.is_bound()) return;  // a listener aborted
  if (IsNetworkScheme(redirect_info.new_url) && IsNetworkScheme(current_url_)) {
    // The address moves along with the loader because the headers event reports it and the next
    // redirect is judged from it.
    current_url_ = redirect_info.new_url;
    loader_->FollowRedirect({}, net::HttpRequestHeaders());
    return;
  }
  // A server may not send the application to its own files.
  if (IsNetworkScheme(current_url_) && redirect_info.new_url.SchemeIs("file")) {
    return Finish(net::ERR_UNSAFE_REDIRECT);
  }
  // Another scheme may need another factory: the request starts again there.
  net::UpdateRequestForRedirect(redirect_info, {}, net::HttpRequestHeaders(), &request_.request);
  request_.site_for_cookies = redirect_info.new_site_for_cookies;
  // Start() chooses the factory from the updated request, so it comes after all these changes.
  request_.url_chain.push_back(request_.request.url);
  Start();
}

void OutboundRequest::OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                                        std::optional<std::string> /*cached_metadata*/) {
  base::WeakPtr<OutboundRequest> self = weak_factory_.GetWeakPtr();
  {
    // The lock and the scopes end with this block, before the body is taken up.
    binding::Locker locker(isolate_);
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Object> wrapper;
    v8::Local<v8::Context> context;
    if (!WrapperAndContext(&wrapper, &context)) return;
    v8::Context::Scope context_scope(context);
    binding::EmitPreventableEvent(isolate_, this, kHeadersArrivedEvent, current_url_.spec(),
                                  v8::Local<v8::Value>(ResponseDictionary(isolate_, head)));
  }
  // After an abort `body` is still a local and closes on return. Storing it first would leave an
  // ended request with an open pipe.
  if (!self || !loader_.is_bound()) return;
  body_ = std::move(body);
  // With no body to read, the end depends on the completion status alone. If that is not in yet,
  // OnComplete finishes the request later.
  if (!body_.is_valid()) return FinishWhenDrained();
  body_watcher_.Watch(&body_, base::BindRepeating(&OutboundRequest::ReadBody, weak_factory_.GetWeakPtr()));
  body_watcher_.Arm();
}

void OutboundRequest::ReadBody() {
  // While a chunk is with the script nothing more is read, so a slow script holds at most one
  // chunk and the rest waits in the pipe.
  if (awaiting_resume_ || !body_.is_valid()) return;
  read_buffer_.resize(kChunkBytes);
  size_t read = 0;
  const ipc::Result result = body_.ReadData(read_buffer_, &read);
  if (result == ipc::Result::kShouldWait) return body_watcher_.Arm();
  // Any other result counts as the end of the body. Whether it was complete is told by the
  // completion status, not here. Closing `body_` is what lets FinishWhenDrained go on.
  if (result != ipc::Result::kOk) {
    body_watcher_.Cancel();
    body_.reset();
    return FinishWhenDrained();
  }
  received_bytes_ += static_cast<int64_t>(read);
  // Set before the events, so that nothing a listener does can start another read. The watcher is
  // not armed again here: that is left to the resume function, and a script that never calls it
  // keeps the body unread and the request open until an error or an abort().
  awaiting_resume_ = true;
  base::WeakPtr<OutboundRequest> self = weak_factory_.GetWeakPtr();
  // The running total with this chunk included: chunks of 65536 and 1000 bytes report 65536 and
  // then 66536.
  Emit(kDownloadStatusEvent, received_bytes_);
  if (!self || !loader_.is_bound()) return;

  binding::Locker locker(isolate_);
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  if (!WrapperAndContext(&wrapper, &context)) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> chunk;
  // The chunk needs memory of its own, because the next read overwrites `read_buffer_` while the
  // script may still hold the data.
  if (!node::Buffer::Copy(isolate_, reinterpret_cast<const char*>(read_buffer_.data()), read).ToLocal(&chunk)) return;
  // One resume per chunk: a second call throws and resumes nothing.
  v8::Local<v8::Function> resume =
      binding::CreateFunctionFromCallback(isolate_,
                                          base::BindRepeating(
                                              [](base::WeakPtr<OutboundRequest> request, binding::CallArguments*) {
                                                // A script may keep the function beyond the end of
                                                // the request; the call then does nothing.
                                                if (request) request->OnResume();
                                              },
                                              weak_factory_.GetWeakPtr()),
                                          /*one_time=*/true);
  binding::EmitPreventableEvent(isolate_, this, kDataEvent, v8::Local<v8::Value>(chunk), v8::Local<v8::Value>(resume));
}

void OutboundRequest::OnResume() {
  // Cleared before arming: with the flag still set, ReadBody would return at its first test
  // without arming the watcher again, and the body would stall.
  awaiting_resume_ = false;
  if (body_.is_valid()) body_watcher_.Arm();
}

void OutboundRequest::OnUploadProgress(int64_t current, int64_t total) { Emit(kUploadStatusEvent, current, total); }

void OutboundRequest::OnComplete(const net::UrlLoaderCompletionStatus& status) {
  // Completion can arrive while body bytes are still in the pipe, so the status is kept until they
  // have been read.
  completion_ = status;
  // Done before anything else can end the request, so that the loader closing its side is not
  // taken for a failure.
  client_receiver_.reset();
  // An error ends the request at once, whatever of the body is still unread.
  if (status.error_code != net::OK) return Finish(status.error_code);
  FinishWhenDrained();
}

// The headers, body and completion handlers all call this, and whichever comes last ends the
// request. If completion arrives with 100 KB unread, this returns, and the call made when ReadBody
// closes the pipe gets through.
void OutboundRequest::FinishWhenDrained() {
  if (!completion_ || body_.is_valid()) return;
  Finish(completion_->error_code);
}

void OutboundRequest::Finish(int error) {
  base::WeakPtr<OutboundRequest> self = weak_factory_.GetWeakPtr();
  // No event may follow the end, however the listeners below behave.
  loader_.reset();
  client_receiver_.reset();
  if (error == net::OK) {
    Emit(kFinishedEvent);
  } else {
    Emit(kFailureEvent, net::ErrorToString(error));
  }
  // A listener of the last event may have called abort() already, which leaves `self` null.
  // Otherwise the release, unpinning included, waits until that event has been sent.
  if (self) Abort();
}

void OutboundRequest::AddObserverReceiver(ipc::PendingReceiver<net::RequestObserver> receiver) {
  observers_.Add(this, std::move(receiver));
}

// A holder of an observer pipe can ask for another one. All of them end at this object, and
// Abort() closes them together.
void OutboundRequest::Clone(ipc::PendingReceiver<net::RequestObserver> receiver) {
  AddObserverReceiver(std::move(receiver));
}

void OutboundRequest::OnAuthRequired(const net::Url& /*url*/, bool /*first_auth_attempt*/,
                                     const net::AuthChallengeInfo& info,
                                     scoped_refptr<net::HttpResponseHeaders> /*headers*/,
                                     ipc::PendingRemote<net::AuthChallengeResponder> responder) {
  // Held by pointer so that the port can pass from here to the member and on to the answer
  // function, with one owner at a time.
  auto answer_port = std::make_unique<ipc::Remote<net::AuthChallengeResponder>>(std::move(responder));
  binding::Locker locker(isolate_);
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  // Nobody to ask: the challenge arrives as the response, now rather than when the request is collected.
  if (!WrapperAndContext(&wrapper, &context) || !binding::HasEventListeners(isolate_, wrapper, kAuthenticateEvent)) {
    (*answer_port)->OnAuthCredentials(std::nullopt);
    return;
  }
  v8::Context::Scope context_scope(context);
  // Kept in the member because the script may answer long after the event. Until then the loader's
  // question stays open.
  auth_responder_ = std::move(answer_port);
  // The request ended meanwhile (the loader closed the port): nothing more of it.
  auth_responder_->set_disconnect_handler(base::BindOnce(&OutboundRequest::Abort, weak_factory_.GetWeakPtr()));
  v8::Local<v8::Function> answer = binding::CreateFunctionFromCallback(
      isolate_,
      base::BindRepeating(
          [](base::WeakPtr<OutboundRequest> request, binding::CallArguments* args) {
            // Nothing is left to answer once the request has been aborted or collected, or the
            // port has been taken.
            if (!request || !request->auth_responder_) return;
            // The port leaves the member before the answer is sent, so the request no longer
            // counts this challenge as open.
            std::unique_ptr<ipc::Remote<net::AuthChallengeResponder>> port = std::move(request->auth_responder_);
            std::optional<net::AuthCredentials> credentials;
            // Credentials need two strings, and an empty password is one. Anything else, such as
            // answer() or answer('user'), sends none. The types are tested before anything is
            // read, so a number is not turned into a user name.
            if (args->Length() - args->next_index() >= 2 && args->Argument(args->next_index())->IsString() &&
                args->Argument(args->next_index() + 1)->IsString()) {
              credentials.emplace();
              args->GetNext(&credentials->username);
              args->GetNext(&credentials->password);
            }
            (*port)->OnAuthCredentials(std::move(credentials));
          },
          weak_factory_.GetWeakPtr()),
      /*one_time=*/true);
  binding::EmitPreventableEvent(isolate_, this, kAuthenticateEvent, info, v8::Local<v8::Value>(answer));
}

}  // namespace api
