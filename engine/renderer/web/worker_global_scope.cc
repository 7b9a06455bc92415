/*
 * Connects a worker's script to its Host. The constructor marks the context, gives the global its
 * members by running a support script, and keeps the dispatcher that script returns. Outgoing
 * calls pass from the global's functions to ScopeMembers, which finds the scope through the
 * current context and calls the Host; incoming messages go from DispatchMessage to the dispatcher,
 * which calls `onmessage` and then the listeners. Exceptions from the script, its handlers and its
 * timers all end in Host::ReportUncaughtException. The destructor takes the marks off again, so
 * the context stops leading to the scope.
 */
#include "engine/renderer/web/worker_global_scope.h"

#include <optional>
#include <utility>

#include "engine/base/logging.h"
#include "engine/renderer/web/everyday_globals.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// Marks a context whose scope slot holds a WorkerGlobalScope.
constexpr int32_t kWorkerContextTag = 0x574b5231;

// The listeners live in the worker's context; `native` carries what only the engine can do. Returns the
// dispatcher through which the engine delivers the page's messages.
constexpr char kWorkerScopeSupport[] = R"js(
(function (global, native) {
  const listeners = new Map();
  global.self = global;
  global.onmessage = null;
  global.postMessage = function postMessage(message, transfer) { native.postMessage(message, transfer); };
  global.close = function close() { native.close(); };
  global.addEventListener = function addEventListener(type, listener) {
    type = String(type);
    if (typeof listener !== 'function') return;
    let list = listeners.get(type);
    if (!list) listeners.set(type, list = []);
    if (!list.includes(listener)) list.push(listener);
  };
  global.removeEventListener = function removeEventListener(type, listener) {
    const list = listeners.get(String(type));
    const index = list ? list.indexOf(listener) : -1;
    if (index >= 0) list.splice(index, 1);
  };
  return function dispatch(data, ports) {
    const event = { type: 'message', data, ports, target: global };
    const handlers = [];
    if (typeof global.onmessage === 'function') handlers.push(global.onmessage);
    handlers.push(...(listeners.get('message') || []));
    for (const handler of handlers) {
      try {
        handler.call(global, event);
      } catch (error) {
        native.reportError(error);
      }
    }
  };
})
)js";

// Null once the scope is destroyed, even though script may still hold the functions; callers then
// do nothing.
WorkerGlobalScope* ScopeOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return WorkerGlobalScope::FromContext(info.GetIsolate()->GetCurrentContext());
}

// What a timer or a microtask of the worker threw goes to the host, as the worker's script's exceptions do.
void ReportTimerException(v8::Local<v8::Context> context, v8::Local<v8::Value> exception,
                          v8::Local<v8::Message> message) {
  if (WorkerGlobalScope* scope = WorkerGlobalScope::FromContext(context)) {
    scope->host()->ReportUncaughtException(Utf8Of(context->GetIsolate(), exception));
  }
}

// The engine's half of the support script's `native` object. The functions look the scope up at
// each call and carry no pointer to it, so one that outlives the scope finds null.
class ScopeMembers {
 public:
  static void PostMessage(const v8::FunctionCallbackInfo<v8::Value>& info) {
    WorkerGlobalScope* scope = ScopeOf(info);
    if (!scope) return;
    ipc::TransferableMessage message;
    // A message that cannot be cloned is not posted at all.
    if (!ClonePostedMessage(info.GetIsolate()->GetCurrentContext(), info[0], info[1], {}, &message)) return;
    scope->host()->PostMessageToPage(std::move(message));
  }

  static void Close(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (WorkerGlobalScope* scope = ScopeOf(info)) scope->host()->CloseFromWorker();
  }

  // Serves two users: the catch in the support script's dispatcher, and the port support that the
  // constructor installs with this callback.
  static void ReportError(const v8::FunctionCallbackInfo<v8::Value>& info) {
    WorkerGlobalScope* scope = ScopeOf(info);
    if (!scope || info.Length() < 1) return;
    scope->host()->ReportUncaughtException(Utf8Of(info.GetIsolate(), info[0]));
  }
};

}  // namespace

WorkerGlobalScope::WorkerGlobalScope(v8::Local<v8::Context> context, net::Url url, node::MultiIsolatePlatform* platform,
                                     Host* host)
    : isolate_(context->GetIsolate()),
      context_(isolate_, context),
      url_(std::move(url)),
      platform_(platform),
      host_(host) {
  // The members and the report paths use the host without testing it again.
  CHECK(host_);
  v8::HandleScope handle_scope(isolate_);
  v8::Context::Scope context_scope(context);
  // Marked before any script runs here, because the callbacks find the scope only this way. The
  // slot holds a raw pointer, so the scope must stay at this address until the destructor clears
  // it.
  context->SetAlignedPointerInEmbedderData(kScopeSlot, this);
  context->SetEmbedderData(kTagSlot, v8::Integer::New(isolate_, kWorkerContextTag));

  v8::Local<v8::Object> native = v8::Object::New(isolate_);
  auto add = [&](const char* name, v8::FunctionCallback callback) {
    native->Set(context, ScriptText(isolate_, name), v8::Function::New(context, callback).ToLocalChecked()).Check();
  };
  add("postMessage", &ScopeMembers::PostMessage);
  add("close", &ScopeMembers::Close);
  add("reportError", &ScopeMembers::ReportError);

  v8::Local<v8::Script> script =
      v8::Script::Compile(context, ScriptText(isolate_, kWorkerScopeSupport)).ToLocalChecked();
  v8::Local<v8::Function> install = script->Run(context).ToLocalChecked().As<v8::Function>();
  v8::Local<v8::Value> arguments[] = {context->Global(), native};
  v8::Local<v8::Value> dispatch = install->Call(context, v8::Undefined(isolate_), 2, arguments).ToLocalChecked();
  CHECK(dispatch->IsFunction()) << "the worker scope's support gave no dispatcher";
  // The local handles end with the constructor, so the dispatcher is kept in a Global. It is not
  // put on the worker's global object.
  dispatch_.Reset(isolate_, dispatch.As<v8::Function>());
  ports_.Install(context, &ScopeMembers::ReportError);
  event_loop_ = std::make_unique<ContextEventLoop>(context, &ReportTimerException, nullptr);
  InstallEverydayGlobals(context);
}

// Needs a live isolate. Timers and ports go first, while the context is still marked, so a
// callback that ran during either step would still find the scope.
WorkerGlobalScope::~WorkerGlobalScope() {
  v8::HandleScope handle_scope(isolate_);
  event_loop_.reset();
  ports_.CloseAll();
  v8::Local<v8::Context> context = context_.Get(isolate_);
  context->SetAlignedPointerInEmbedderData(kScopeSlot, nullptr);
  // Without the tag FromContext returns null before it looks at the pointer slot.
  context->SetEmbedderData(kTagSlot, v8::Undefined(isolate_));
}

// static
WorkerGlobalScope* WorkerGlobalScope::FromContext(v8::Local<v8::Context> context) {
  // Works for contexts that are not workers', so each test guards the next read. With the tag in
  // slot 7 a context needs at least 8 fields; one with 7 stops here, since 7 <= 7.
  if (context->GetNumberOfEmbedderDataFields() <= static_cast<uint32_t>(kTagSlot)) return nullptr;
  v8::Local<v8::Value> tag = context->GetEmbedderData(kTagSlot);
  if (!tag->IsInt32() || tag.As<v8::Int32>()->Value() != kWorkerContextTag) return nullptr;
  // Read only once the tag matched, as in another context this slot may hold something else or
  // nothing.
  return static_cast<WorkerGlobalScope*>(context->GetAlignedPointerFromEmbedderData(kScopeSlot));
}

void WorkerGlobalScope::EvaluateScript(const std::string& source) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);
  // The microtasks run when the outermost such scope ends. As this one is declared before
  // try_catch, that comes after try_catch is gone, so what a promise job throws does not reach
  // ReportIfThrown.
  v8::MicrotasksScope microtasks(isolate_, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate_);
  // The origin names the script by its URL in messages and stack traces.
  v8::ScriptOrigin origin(isolate_, ScriptText(isolate_, url_.spec()));
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  // Syntax errors and exceptions of the run share one report; a script that did not compile is not
  // run.
  if (!v8::Script::Compile(context, ScriptText(isolate_, source), &origin).ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    ReportIfThrown(try_catch);
  }
}

void WorkerGlobalScope::DispatchMessage(ipc::TransferableMessage message) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);
  v8::MicrotasksScope microtasks(isolate_, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Array> ports;
  v8::Local<v8::Value> data = ReadPostedMessage(context, message, &ports);
  v8::Local<v8::Value> arguments[] = {data, ports};
  v8::Local<v8::Value> ignored;
  // Handlers' exceptions are caught inside the dispatcher, so a failure here comes from the
  // dispatcher itself or from termination. With `onmessage` and two listeners, a throw in the
  // first gives one report and the other two still run.
  if (!dispatch_.Get(isolate_)->Call(context, v8::Undefined(isolate_), 2, arguments).ToLocal(&ignored)) {
    ReportIfThrown(try_catch);
  }
}

void WorkerGlobalScope::ReportIfThrown(const v8::TryCatch& try_catch) {
  // Terminating the isolate's execution also makes Run and Call come back empty, so a stopped
  // worker gets here too; it has no script error to report.
  if (!try_catch.HasCaught() || try_catch.HasTerminated()) return;
  host_->ReportUncaughtException(Utf8Of(isolate_, try_catch.Exception()));
}

}  // namespace web
