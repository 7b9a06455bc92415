/*
 * Splits the Worker class between a script half and a native half. The script keeps a map from
 * worker id to Worker object, the listeners of each object and the dispatch function; the native
 * callbacks start, message and stop workers through the frame tree's workers(). The id that
 * StartWorker returns becomes the map key, and events come back with that id through
 * DispatchToWorkerObject, which finds the dispatcher under a private key on the global.
 * terminate() or a dispatch with `last` drops the id, after which postMessage, terminate and
 * dispatch do nothing for it.
 */
#include "engine/renderer/web/worker_constructor.h"

#include <string>
#include <utility>

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/message_port.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// Where the class keeps its dispatcher: on the context's global, out of the page's reach.
constexpr char kDispatcherKey[] = "web.workerDispatcher";

// The Worker objects live in the context; `native` carries what only the engine does. Returns the dispatcher.
constexpr char kWorkerClassSupport[] = R"js(
(function (global, native) {
  const workers = new Map();
  const ids = new WeakMap();
  const listenersOf = new WeakMap();
  function idOf(worker) {
    const id = ids.get(worker);
    if (id === undefined) throw new TypeError('Illegal invocation');
    return id;
  }
  class Worker {
    constructor(url) {
      const id = native.start(String(url));
      ids.set(this, id);
      listenersOf.set(this, new Map());
      this.onmessage = null;
      this.onerror = null;
      workers.set(id, this);
    }
    postMessage(message, transfer) {
      const id = idOf(this);
      if (workers.get(id) === this) native.postMessage(id, message, transfer);
    }
    terminate() {
      const id = idOf(this);
      if (workers.get(id) !== this) return;
      workers.delete(id);
      native.terminate(id);
    }
    addEventListener(type, listener) {
      idOf(this);
      if (typeof listener !== 'function') return;
      const listeners = listenersOf.get(this);
      type = String(type);
      let list = listeners.get(type);
      if (!list) listeners.set(type, list = []);
      if (!list.includes(listener)) list.push(listener);
    }
    removeEventListener(type, listener) {
      idOf(this);
      const list = listenersOf.get(this).get(String(type));
      const index = list ? list.indexOf(listener) : -1;
      if (index >= 0) list.splice(index, 1);
    }
  }
  global.Worker = Worker;
  return function dispatch(id, type, init, last) {
    const worker = workers.get(id);
    if (!worker) return;
    if (last) workers.delete(id);
    if (type === null) return;
    const event = Object.assign({ type, target: worker }, init);
    const handlers = [];
    if (typeof worker['on' + type] === 'function') handlers.push(worker['on' + type]);
    handlers.push(...(listenersOf.get(worker).get(type) || []));
    for (const handler of handlers) {
      try {
        handler.call(worker, event);
      } catch (error) {
        native.reportError(error);
      }
    }
  };
})
)js";

v8::Local<v8::Private> DispatcherKey(v8::Isolate* isolate) { return PrivateKey(isolate, kDispatcherKey); }

// Inside a callback the current context is the one its function was made in, so the frame and the
// world are those of the window whose Worker class was used. `*world_id` is written only on
// success.
Frame* CallingFrame(const v8::FunctionCallbackInfo<v8::Value>& info, int* world_id) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  if (!contexts || !contexts->frame()) return nullptr;
  *world_id = FrameScriptContexts::WorldIdOf(context);
  return contexts->frame();
}

void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback) {
  // Function::New is given `context` explicitly; CallingFrame depends on that to find the right
  // frame.
  target->Set(context, ScriptText(context->GetIsolate(), name), v8::Function::New(context, callback).ToLocalChecked())
      .Check();
}

void StartWorker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  int world_id = 0;
  Frame* frame = CallingFrame(info, &world_id);
  if (!frame) {
    // Thrown before the class records an id, so `new Worker` fails as a whole and leaves no
    // half-made object in the map.
    isolate->ThrowException(v8::Exception::Error(ScriptText(isolate, "A worker needs a document")));
    return;
  }
  const std::string given = Utf8Of(isolate, info[0]);
  // In a document at /app/index.html, "w.js" resolves to /app/w.js.
  const net::Url url = frame->url().Resolve(given);
  if (!url.is_valid()) {
    isolate->ThrowException(
        v8::Exception::SyntaxError(ScriptText(isolate, "The worker script URL '" + given + "' is invalid")));
    return;
  }
  // The class files the Worker object under this id only after the call returns. An event
  // dispatched from inside Start would find no object and be dropped.
  info.GetReturnValue().Set(frame->tree().workers().Start(*frame, world_id, url));
}

void PostMessageToWorker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world_id = 0;
  Frame* frame = CallingFrame(info, &world_id);
  if (!frame || !info[0]->IsInt32()) return;
  ipc::TransferableMessage message;
  // When cloning fails nothing is posted. info[2] is undefined if the page passed no transfer
  // list.
  if (!ClonePostedMessage(info.GetIsolate()->GetCurrentContext(), info[1], info[2], {}, &message)) return;
  frame->tree().workers().PostMessage(info[0].As<v8::Int32>()->Value(), std::move(message));
}

// The class deletes the id from its map before calling this, so later events for the worker are
// dropped and a second terminate() never gets here.
void TerminateWorker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world_id = 0;
  Frame* frame = CallingFrame(info, &world_id);
  if (frame && info[0]->IsInt32()) frame->tree().workers().Terminate(info[0].As<v8::Int32>()->Value());
}

void ReportError(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world_id = 0;
  Frame* frame = CallingFrame(info, &world_id);
  if (!frame || !frame->client()) return;
  // The dispatcher's catch has already consumed the original message, so a new one is made from
  // the exception value.
  v8::Local<v8::Message> message = v8::Exception::CreateMessage(info.GetIsolate(), info[0]);
  // An unknown line is reported as 0.
  const int line = message->GetLineNumber(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  frame->client()->DidAddConsoleMessage(*frame, ConsoleLevel::kError, Utf8Of(info.GetIsolate(), message->Get()), line,
                                        Utf8Of(info.GetIsolate(), message->GetScriptResourceName()));
}

}  // namespace

void InstallWorkerConstructor(Frame& frame, v8::Local<v8::Context> context, int world_id) {
  v8::Isolate* isolate = context->GetIsolate();
  // Handed to the script as an argument and held by its closure; it never becomes a property of
  // the global. The object is made in the current context, so `context` must be entered.
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  SetFunction(context, native, "start", &StartWorker);
  SetFunction(context, native, "postMessage", &PostMessageToWorker);
  SetFunction(context, native, "terminate", &TerminateWorker);
  SetFunction(context, native, "reportError", &ReportError);
  v8::Local<v8::Script> script =
      v8::Script::Compile(context, ScriptText(isolate, kWorkerClassSupport)).ToLocalChecked();
  // Running the text only yields the outer function; the call below defines Worker and returns the
  // dispatcher. The text is a constant, so a failure in these steps ends the process instead of
  // being handled.
  v8::Local<v8::Function> install = script->Run(context).ToLocalChecked().As<v8::Function>();
  v8::Local<v8::Value> args[] = {context->Global(), native};
  v8::Local<v8::Value> dispatcher = install->Call(context, v8::Undefined(isolate), 2, args).ToLocalChecked();
  context->Global()->SetPrivate(context, DispatcherKey(isolate), dispatcher).Check();
}

bool DispatchToWorkerObject(v8::Local<v8::Context> context, int worker_id, const char* type, v8::Local<v8::Object> init,
                            bool last) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  // Promise jobs queued by the handlers run when the outermost such scope ends. It is declared
  // after the context scope so that `context` is still entered then.
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> dispatcher;
  // A context without the class gives undefined here rather than an empty handle, hence the
  // function test.
  if (!context->Global()->GetPrivate(context, DispatcherKey(isolate)).ToLocal(&dispatcher) ||
      !dispatcher->IsFunction()) {
    return false;
  }
  // The order matches dispatch(id, type, init, last). A null type with `last` true just forgets
  // the worker and makes no event. Members of `init` are copied over `type` and `target`, so one
  // of the same name would replace them.
  v8::Local<v8::Value> args[] = {
      v8::Integer::New(isolate, worker_id),
      type ? ScriptText(isolate, type).As<v8::Value>() : v8::Null(isolate).As<v8::Value>(),
      init.IsEmpty() ? v8::Object::New(isolate).As<v8::Value>() : init.As<v8::Value>(),
      v8::Boolean::New(isolate, last),
  };
  v8::Local<v8::Value> ignored;
  // A handler that throws does not make this false: the dispatcher catches it, passes it to
  // reportError and goes on to the next handler. `onmessage` or `onerror` runs before the
  // listeners, from a list copied before the first call.
  return dispatcher.As<v8::Function>()->Call(context, v8::Undefined(isolate), 4, args).ToLocal(&ignored);
}

}  // namespace web
