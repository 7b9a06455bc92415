/*
 * Joins the utility process's parent port to script. Create makes the wrapped object, registers it
 * as the port's delegate and holds its wrapper. Outgoing values are serialised and posted to the
 * port; an incoming message reaches OnParentPortMessage, which turns its ports and data into
 * script values and emits them on the wrapper.
 */
#include "src/utility/api/parent_message_port.h"

#include <memory>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/dictionary.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/event_emission.h"
#include "src/binding/module_exports.h"
#include "src/binding/structured_clone.h"
#include "src/common/api/message_port.h"
#include "src/utility/utility_process_object.h"

namespace api {

gin::WrapperInfo ParentMessagePort::kWrapperInfo;

// static
v8::Local<v8::Value> ParentMessagePort::Create(v8::Isolate* isolate) {
  utility::UtilityProcessObject* root = utility::UtilityProcessObject::Get();
  if (!root) return v8::Undefined(isolate);
  utility::ParentPort* port = root->parent_port();
  // The port's delegate doubles as the record of the one object. The cast relies on nothing but a
  // ParentMessagePort being set as this port's delegate.
  if (auto* existing = static_cast<ParentMessagePort*>(port->delegate())) {
    v8::Local<v8::Object> wrapper;
    if (existing->GetWrapper(isolate).ToLocal(&wrapper)) return wrapper;
    return v8::Undefined(isolate);
  }
  std::unique_ptr<ParentMessagePort> object(new ParentMessagePort(isolate, port));
  v8::Local<v8::Object> wrapper;
  // On failure the unique_ptr still owns the object and deletes it; the port has not been given a
  // pointer to it yet.
  if (!object->GetWrapper(isolate).ToLocal(&wrapper)) return v8::Undefined(isolate);
  ParentMessagePort* raw = object.release();  // the wrapper owns it now
  // Without this strong handle the wrapper could be collected once script dropped it. The
  // destructor would then clear the delegate, and ParentPort::Accept would refuse the next
  // message.
  raw->keep_alive_.Reset(isolate, wrapper);
  port->set_delegate(raw);
  return wrapper;
}

ParentMessagePort::ParentMessagePort(v8::Isolate* isolate, utility::ParentPort* port)
    : isolate_(isolate), port_(port) {}

ParentMessagePort::~ParentMessagePort() {
  DCHECK_ON_MAIN_THREAD();
  // Leaves no dangling pointer in the port. An object that failed in Create was not registered, so
  // the test keeps it from clearing another's registration.
  if (port_->delegate() == this) port_->set_delegate(nullptr);
}

void ParentMessagePort::PostMessage(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // Tested before serialising, so a post to a closed port does no work on the value.
  if (!port_->is_open()) return;
  ipc::TransferableMessage message;
  if (!binding::SerializeValue(isolate, value, &message)) return;
  port_->Post(std::move(message));
}

void ParentMessagePort::Start() { port_->Start(); }

void ParentMessagePort::Pause() { port_->Pause(); }

bool ParentMessagePort::OnParentPortMessage(ipc::TransferableMessage& message) {
  // The call comes from the connector, not from script, so the handle scope and the context have
  // to be entered here. The context is the one the wrapper was made in.
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return false;
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  MessagePort::PortChannelList channels;
  // The descriptors are moved out of the message, which no longer owns the channels after this.
  for (ipc::MessagePortDescriptor& descriptor : message.ports) channels.emplace_back(std::move(descriptor));
  MessagePort::MessagePortList ports = MessagePort::EntanglePorts(isolate_, channels);
  v8::Local<v8::Value> data = binding::DeserializeValue(isolate_, message);
  v8::Local<v8::Array> port_objects = v8::Array::New(isolate_, static_cast<int>(ports.size()));
  for (size_t i = 0; i < ports.size(); ++i) {
    // False goes back through ParentPort::Accept and breaks the connection, as it does when the
    // wrapper cannot be had.
    if (!port_objects->Set(context, static_cast<uint32_t>(i), ports[i].first).FromMaybe(false)) return false;
  }
  gin::Dictionary event = gin::Dictionary::CreateEmpty(isolate_);
  event.Set(kParentPortDataKey, data);
  event.Set(kParentPortPortsKey, port_objects.As<v8::Value>());
  binding::EmitEvent(isolate_, wrapper, kParentPortMessageEvent, event.object().As<v8::Value>());
  // Once emitted the message counts as delivered, whatever came of the emission.
  return true;
}

gin::ObjectTemplateBuilder ParentMessagePort::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::Wrappable<ParentMessagePort>::GetObjectTemplateBuilder(isolate)
      .SetMethod("postMessage", &ParentMessagePort::PostMessage)
      .SetMethod("start", &ParentMessagePort::Start)
      .SetMethod("pause", &ParentMessagePort::Pause);
}

void InitializeParentMessagePortModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                       v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context).SetMethod(kCreateParentPortFunction, &ParentMessagePort::Create);
}

}  // namespace api
