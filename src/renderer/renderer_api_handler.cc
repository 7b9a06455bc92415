/*
 * Carries messages from an IPC pipe into a page's scripts. A receiver is bound at once or parked
 * in pending_ until the document element exists; the bound receiver then calls Message,
 * ReceivePostMessage or TakeHeapSnapshot. The two message methods look up the context of the
 * handler's world, deserialize inside it and meet in DeliverIpcMessage, which finds the page's
 * hidden object and calls its "onMessage".
 */
#include "src/renderer/renderer_api_handler.h"

#include <node.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/base/files/file.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/message_port.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/structured_clone.h"
#include "src/runtime/heap_snapshot_writer.h"

namespace renderer {
namespace {

v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

}  // namespace

void DeliverIpcMessage(v8::Local<v8::Context> context, bool internal, const std::string& channel,
                       v8::Local<v8::Array> ports, v8::Local<v8::Value> arguments) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Declared before the TryCatch and the callback scope, so it is destroyed after both: the
  // microtasks it runs come once the call has fully ended.
  binding::MicrotaskGuard microtasks(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                                     v8::MicrotasksScope::kRunMicrotasks);
  v8::Local<v8::Value> argv[] = {v8::Boolean::New(isolate, internal), Text(isolate, channel), ports, arguments};

  // With context isolation off the page's own scripts share this world and can make either read throw (a
  // getter, a proxy): that costs the page this message, never the process.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> hidden;
  // ForApi finds the key by its name in the isolate, so this is the same private symbol that other
  // code gets for the same text.
  v8::Local<v8::Private> key = v8::Private::ForApi(isolate, Text(isolate, kHiddenIpcObjectKey));
  // A private value that was never set reads as undefined rather than failing, hence the IsObject
  // test beside the ToLocal one.
  if (!context->Global()->GetPrivate(context, key).ToLocal(&hidden) || !hidden->IsObject()) {
    LOG(ERROR) << kNoHiddenIpcObjectLog;
    return;
  }
  v8::Local<v8::Object> object = hidden.As<v8::Object>();
  v8::Local<v8::Value> on_message;
  if (!object->Get(context, Text(isolate, "onMessage")).ToLocal(&on_message)) {
    LOG(ERROR) << kNoHiddenIpcObjectLog;
    return;
  }
  // An "onMessage" that reads well but is no function drops the message without a log line.
  if (!on_message->IsFunction()) return;
  // In a context of the script runtime its pending ticks and microtasks run when the call returns.
  std::optional<node::CallbackScope> callback_scope;
  // A context without a Node environment gives null here, and the call is made without a callback
  // scope. The zero ids tie the call to no async resource.
  if (node::Environment* environment = node::GetCurrentEnvironment(context)) {
    callback_scope.emplace(environment, object, node::async_context{0, 0});
  }
  // The hidden object is the receiver, so "this" inside "onMessage" is that object. An exception
  // ends in the TryCatch above.
  static_cast<void>(on_message.As<v8::Function>()->Call(context, object, std::size(argv), argv));
}

RendererApiHandler::RendererApiHandler(web::Frame& frame, int script_world_id)
    : frame_(frame), script_world_id_(script_world_id) {}

RendererApiHandler::~RendererApiHandler() { frame_.RemoveObserver(this); }

void RendererApiHandler::BindRendererApi(ipc::PendingReceiver<page_ipc::RendererApi> receiver) {
  if (!document_ready_) {
    pending_ = std::move(receiver);  // an older pending endpoint closes here
    return;
  }
  Bind(std::move(receiver));
}

void RendererApiHandler::Bind(ipc::PendingReceiver<page_ipc::RendererApi> receiver) {
  // The old endpoint is let go before the new one is bound, so a second request replaces the
  // first.
  receiver_.reset();
  receiver_.Bind(std::move(receiver));
  // The weak pointer turns a disconnect notice that comes after this handler's destruction into a
  // no-op.
  receiver_.set_disconnect_handler(base::BindOnce(&RendererApiHandler::OnDisconnected, weak_factory_.GetWeakPtr()));
}

// document_ready_ stays set, so the next request binds at once instead of waiting in pending_.
void RendererApiHandler::OnDisconnected() { receiver_.reset(); }

bool RendererApiHandler::OnAssociatedInterfaceRequest(const std::string& name, ipc::Connection& connection,
                                                      uint32_t endpoint) {
  // False leaves the request to others. True means the endpoint was taken, even if it is only
  // parked for now.
  if (name != page_ipc::RendererApi::kName) return false;
  BindRendererApi(ipc::TakeReceiver<page_ipc::RendererApi>(connection, endpoint));
  return true;
}

void RendererApiHandler::DidCreateDocumentElement() {
  // The flag is never cleared: from the first document element on, each receiver is bound on
  // arrival.
  document_ready_ = true;
  if (pending_.is_valid()) Bind(std::move(pending_));
}

void RendererApiHandler::Message(bool internal, std::string channel, ipc::CloneableMessage arguments) {
  v8::Isolate* isolate = frame_.script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame_.script_contexts().ContextForWorld(script_world_id_);
  if (context.IsEmpty()) return;
  // Entered before deserializing, so that the objects made belong to the page's world.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> value = binding::DeserializeValue(isolate, arguments);
  DeliverIpcMessage(context, internal, channel, v8::Array::New(isolate), value);
}

void RendererApiHandler::ReceivePostMessage(std::string channel, ipc::TransferableMessage message) {
  v8::Isolate* isolate = frame_.script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame_.script_contexts().ContextForWorld(script_world_id_);
  if (context.IsEmpty()) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> value = binding::DeserializeValue(isolate, message);
  std::vector<v8::Local<v8::Value>> ports;
  // A port that cannot be entangled is left out and the later ones move up: if the second of three
  // fails, the script gets an array of two.
  for (ipc::MessagePortDescriptor& descriptor : message.ports) {
    v8::Local<v8::Object> port;
    if (web::MessagePort::Entangle(context, std::move(descriptor)).ToLocal(&port)) ports.push_back(port);
  }
  // A post message carries one value, while "onMessage" takes a list of arguments, so a value 5
  // arrives as [5].
  v8::Local<v8::Value> wrapped[] = {value};
  DeliverIpcMessage(context, /*internal=*/false, channel, v8::Array::New(isolate, ports.data(), ports.size()),
                    v8::Array::New(isolate, wrapped, std::size(wrapped)));
}

void RendererApiHandler::TakeHeapSnapshot(base::ScopedFD file, base::OnceCallback<void(bool)> reply) {
  if (!file.is_valid()) {
    LOG(ERROR) << kNoSnapshotFileLog;
    std::move(reply).Run(false);
    return;
  }
  // release() gives the descriptor up to the File, so the two objects do not both close it.
  base::File snapshot_file(file.release());
  std::move(reply).Run(runtime::WriteHeapSnapshot(frame_.script_contexts().isolate(), &snapshot_file));
}

}  // namespace renderer
