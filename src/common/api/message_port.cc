/*
 * Wraps one end of a message pipe as a script object that sends cloned values, hands over other
 * ports with them and emits what arrives as events. Send serialises the value, has
 * DisentanglePorts check and strip the listed ports, and puts their handles in the message. On the
 * receiving side Accept turns such handles into new ports through EntanglePorts and emits the
 * event. AttachPipe leaves the connector paused until BeginDelivery resumes it, and Shutdown ends
 * the port for good.
 */
#include "src/common/api/message_port.h"

#include <set>
#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/converter.h"
#include "engine/gin/dictionary.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/structured_clone.h"

namespace api {
namespace {

constexpr char kConnectorName[] = "MessagePort";

void ThrowTypeError(v8::Isolate* isolate, const std::string& message) {
  isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(isolate, message)));
}

void ThrowError(v8::Isolate* isolate, const std::string& message) {
  isolate->ThrowException(v8::Exception::Error(gin::StringToV8(isolate, message)));
}

// AtIndex(1, kNotAPortSuffix) gives "Port at index 1 is not a valid port".
std::string AtIndex(size_t index, const std::string& rest) { return kPortIndexPrefix + std::to_string(index) + rest; }

// A wrapper made by the helper library: two internal fields, the second holding a class record.
bool IsWrappedObject(v8::Local<v8::Value> value) {
  if (!value->IsObject()) return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // The count is tested first because V8 does not allow reading an internal field the object does
  // not have.
  return object->InternalFieldCount() == gin::kNumberOfWrapperFields &&
         object->GetAlignedPointerFromInternalField(gin::kWrapperInfoField) != nullptr;
}

}  // namespace

gin::WrapperInfo MessagePort::kWrapperInfo;

MessagePort::MessagePort() = default;

gin::Handle<MessagePort> MessagePort::Create(v8::Isolate* isolate) {
  std::unique_ptr<MessagePort> port(new MessagePort());
  port->isolate_ = isolate;
  return gin::CreateHandle(isolate, std::move(port));
}

MessagePort::~MessagePort() {
  DCHECK_ON_MAIN_THREAD();
  // Closes this end; the other end's port closes itself through its connection-error handler.
  if (IsEntangled()) DetachPipe();
}

void MessagePort::AttachPipe(ipc::MessagePortDescriptor descriptor) {
  DCHECK_ON_MAIN_THREAD();
  descriptor_ = std::move(descriptor);
  connector_ = std::make_unique<ipc::Connector>(descriptor_.TakeHandleToEntangle(), kConnectorName);
  // Paused before the receiver is set, so messages wait in the pipe until BeginDelivery.
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  // The weak pointer turns the handler into a no-op once the port is deleted.
  connector_->set_connection_error_handler(base::BindOnce(&MessagePort::Shutdown, weak_factory_.GetWeakPtr()));
  if (started_ && !closed_ && IsEntangled()) HoldWrapper();
}

// The handle goes back into the descriptor before the connector is destroyed, so the pipe leaves
// intact in the returned channel. A caller that drops the result closes this end. With the pipe
// gone the port no longer keeps its script object alive.
ipc::MessagePortChannel MessagePort::DetachPipe() {
  CHECK(connector_) << "detaching a port that holds no pipe";
  descriptor_.GiveDisentangledHandle(connector_->PassHandle());
  connector_.reset();
  keep_alive_.Reset();
  return ipc::MessagePortChannel(std::move(descriptor_));
}

void MessagePort::HoldWrapper() {
  if (!keep_alive_.IsEmpty()) return;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (GetWrapper(isolate_).ToLocal(&wrapper)) keep_alive_.Reset(isolate_, wrapper);
}

void MessagePort::Send(gin::Arguments* args) {
  DCHECK_ON_MAIN_THREAD();
  // Sending on a closed or transferred port does nothing and raises no error, even when the
  // message is missing.
  if (closed_ || !IsEntangled()) return;
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> message_value;
  if (!args->GetNext(&message_value)) return ThrowTypeError(isolate, kMissingMessageError);

  ipc::TransferableMessage message;
  if (!binding::SerializeValue(isolate, message_value, &message)) return;

  MessagePortList ports;
  if (args->Length() > 1) {
    v8::Local<v8::Value> list = args->PeekNext();
    std::vector<v8::Local<v8::Value>> elements;
    if (!gin::ConvertFromV8(isolate, list, &elements)) return ThrowTypeError(isolate, kTransferListError);
    // Two passes fix which error wins: for a list holding another class's wrapper and then a
    // number, this pass reports index 1 before the next one can refuse the wrapper at index 0.
    for (size_t i = 0; i < elements.size(); ++i) {
      if (!IsWrappedObject(elements[i])) return ThrowTypeError(isolate, AtIndex(i, kNotAPortSuffix));
    }
    for (v8::Local<v8::Value> element : elements) {
      v8::Local<v8::Object> object = element.As<v8::Object>();
      if (object->GetAlignedPointerFromInternalField(gin::kWrapperInfoField) != &kWrapperInfo) {
        return ThrowTypeError(isolate, kInvalidPortError);
      }
      // Null when the port behind the wrapper is gone.
      ports.emplace_back(object, static_cast<MessagePort*>(gin::UnwrapWrappable(object, &kWrapperInfo)));
    }
  }
  // Must come before DisentanglePorts: detaching this port's own pipe would leave connector_ null
  // for the Accept call below.
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].second == this) return ThrowError(isolate, AtIndex(i, kSourcePortSuffix));
  }
  bool threw = false;
  PortChannelList channels = DisentanglePorts(isolate, ports, &threw);
  if (threw) return;
  for (ipc::MessagePortChannel& channel : channels) message.ports.push_back(channel.ReleaseHandle());
  connector_->Accept(std::move(message));
}

MessagePort::PortChannelList MessagePort::DisentanglePorts(v8::Isolate* isolate, const MessagePortList& ports,
                                                           bool* threw) {
  if (ports.empty()) return {};
  std::set<MessagePort*> seen;
  // A port that was shut down passes while it still has a connector, so it can be transferred once
  // even if that connector is no longer valid. A list naming one port twice fails at index 1 with
  // "Port at index 1 is a duplicate."
  for (size_t i = 0; i < ports.size(); ++i) {
    MessagePort* port = ports[i].second;
    const char* reason = nullptr;
    if (!port) {
      reason = "null";
    } else if (!port->IsEntangled() && !(port->closed_ && port->connector_)) {
      reason = kNotEntangledReason;
    } else if (!seen.insert(port).second) {
      reason = "a duplicate";
    }
    if (reason) {
      ThrowError(isolate, AtIndex(i, std::string(" is ") + reason + "."));
      *threw = true;
      return {};
    }
  }
  PortChannelList channels;
  channels.reserve(ports.size());
  // Runs only after the whole list has passed, so each port has a connector and appears once; a
  // repeated port would hit the CHECK in DetachPipe.
  for (const auto& [object, port] : ports) channels.push_back(port->DetachPipe());
  return channels;
}

MessagePort::MessagePortList MessagePort::EntanglePorts(v8::Isolate* isolate, PortChannelList& channels) {
  MessagePortList ports;
  for (ipc::MessagePortChannel& channel : channels) {
    gin::Handle<MessagePort> port = Create(isolate);
    // The new port is not started, so attaching does not make it hold its script object; until
    // then only the returned handle and later script references keep it.
    port->AttachPipe(channel.ReleaseHandle());
    ports.emplace_back(port.ToV8().As<v8::Object>(), port.get());
  }
  channels.clear();
  return ports;
}

void MessagePort::BeginDelivery() {
  if (closed_ || !IsEntangled() || started_) return;
  started_ = true;
  // The script object is held before delivery resumes, so it cannot be collected between messages.
  HoldWrapper();
  connector_->ResumeIncomingMethodCallProcessing();
}

// Called by scripts and by the connection-error handler, whichever comes first; closed_ makes
// later calls return at once, including one made from a "port-closed" listener.
void MessagePort::Shutdown() {
  if (closed_) return;
  if (IsEntangled()) {
    DetachPipe();  // the channel and its descriptor go: the other end sees its pipe close
    // The port gets a fresh pipe whose other end is dropped when this block ends. That leaves it
    // with a connector, which DisentanglePorts needs in order to accept a closed port.
    auto [first, second] = ipc::MessagePortDescriptor::CreatePair();
    AttachPipe(std::move(first));
  }
  closed_ = true;
  // Needed although DetachPipe already reset it: AttachPipe above runs while closed_ is still
  // false, so a started port takes hold of its wrapper again.
  keep_alive_.Reset();
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (GetWrapper(isolate_).ToLocal(&wrapper)) binding::EmitEvent(isolate_, wrapper, "port-closed");
}

bool MessagePort::Accept(ipc::TransferableMessage& message) {
  v8::HandleScope scope(isolate_);
  PortChannelList channels;
  for (ipc::MessagePortDescriptor& descriptor : message.ports) channels.emplace_back(std::move(descriptor));
  MessagePortList ports = EntanglePorts(isolate_, channels);
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return false;
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  // The message comes from the pipe rather than from a script call, so the wrapper's own context
  // is entered before values are created.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> data = binding::DeserializeValue(isolate_, message);
  v8::Local<v8::Array> transferred = v8::Array::New(isolate_, static_cast<int>(ports.size()));
  for (size_t i = 0; i < ports.size(); ++i) {
    if (!transferred->Set(context, static_cast<uint32_t>(i), ports[i].first).FromMaybe(false)) return false;
  }
  gin::Dictionary event = gin::Dictionary::CreateEmpty(isolate_);
  event.Set("data", data);
  event.Set("transferred", transferred.As<v8::Value>());
  binding::EmitEvent(isolate_, wrapper, "message", event.object().As<v8::Value>());
  return true;
}

gin::ObjectTemplateBuilder MessagePort::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
      .SetMethod("send", &MessagePort::Send)
      .SetMethod("beginDelivery", &MessagePort::BeginDelivery)
      .SetMethod("shutdown", &MessagePort::Shutdown);
}

namespace message_port {

v8::Local<v8::Value> OpenChannel(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  gin::Handle<MessagePort> port_a = MessagePort::Create(isolate);
  gin::Handle<MessagePort> port_b = MessagePort::Create(isolate);
  auto [first, second] = ipc::MessagePortDescriptor::CreatePair();
  port_a->AttachPipe(std::move(first));
  port_b->AttachPipe(std::move(second));
  gin::Dictionary result = gin::Dictionary::CreateEmpty(isolate);
  result.Set("portA", port_a.ToV8());
  result.Set("portB", port_b.ToV8());
  return result.object();
}

}  // namespace message_port
}  // namespace api

namespace binding {

// Returns false without raising an error and leaves `*out` untouched unless the whole list passes.
// Duplicates and wrappers whose port is gone are let through; DisentanglePorts refuses those.
bool Converter<api::MessagePort::MessagePortList>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                              api::MessagePort::MessagePortList* out) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  std::vector<v8::Local<v8::Value>> elements;
  if (!gin::ConvertFromV8(isolate, value, &elements)) return false;
  api::MessagePort::MessagePortList ports;
  for (v8::Local<v8::Value> element : elements) {
    if (!api::IsWrappedObject(element)) return false;
    v8::Local<v8::Object> object = element.As<v8::Object>();
    if (object->GetAlignedPointerFromInternalField(gin::kWrapperInfoField) != &api::MessagePort::kWrapperInfo) {
      return false;
    }
    ports.emplace_back(object,
                       static_cast<api::MessagePort*>(gin::UnwrapWrappable(object, &api::MessagePort::kWrapperInfo)));
  }
  *out = std::move(ports);
  return true;
}

}  // namespace binding
