/*
 * Gives scripts MessagePort, MessageChannel and MessageEvent over the engine's pipes. The script
 * half keeps each port's handlers and listeners; the native half keeps a MessagePort that owns the
 * pipe, and a ContextMessagePorts that owns the ports of one context. A posted message is
 * serialized, the ports sent along are taken off their pipes as descriptors, and all of it enters
 * the pipe; at the other end Accept entangles those ports anew and calls the script's dispatcher.
 * A port's script object is held strongly only while the port is started and open, so an idle one
 * can be collected.
 */
#include "engine/renderer/web/message_port.h"

#include <node.h>

#include <optional>
#include <set>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_message_codec.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/window_page_members.h"
#include "engine/renderer/web/worker_global_scope.h"

namespace web {
namespace {

// The count both sizes the template's internal fields and is what IsPortObject compares before it
// reads a field.
enum PortField { kTagField, kPortField, kFieldCount };

// Its address, held as an external value, marks an object as a port object. The port itself sits in the
// second field, where the binding helper library looks for its class records: a port is never one of them.
constexpr char kPortObjectTag = 0;

constexpr char kConnectorName[] = "PageMessagePort";

// The page's texts.
constexpr char kIllegalConstructor[] = "Illegal constructor";
// Thrown when postMessage is called on something that is not a port object.
constexpr char kIllegalInvocation[] = "Illegal invocation";
constexpr char kMissingMessage[] = "postMessage needs the message to post";
constexpr char kTransferListNotAList[] = "The transfer list must be an array of message ports";
constexpr char kNoCodec[] = "This renderer cannot clone messages";

// The page's side: the constructors and the ports' members in script, calling `native` for what only the engine
// does. It returns the dispatcher through which the engine calls the page's listeners, and the ports'
// prototype. Listeners live in the context itself.
constexpr char kPortSupport[] = R"js(
(function (global, native) {
  'use strict';
  const apply = Reflect.apply;
  const states = new WeakMap();
  function stateOf(port) {
    let state = states.get(port);
    if (!state) {
      state = { handlers: { message: null, messageerror: null, close: null }, listeners: new Map() };
      states.set(port, state);
    }
    return state;
  }
  function MessagePort() { throw new TypeError(native.illegalConstructor); }
  function MessageEvent(type, init) {
    if (!new.target) throw new TypeError(native.illegalConstructor);
    this.type = String(type);
    this.data = init && 'data' in init ? init.data : null;
    this.ports = Object.freeze(init && Array.isArray(init.ports) ? init.ports.slice() : []);
    this.origin = '';
    this.lastEventId = '';
    this.source = null;
    this.target = null;
    this.currentTarget = null;
  }
  const methods = {
    postMessage: function postMessage(message, transfer) { native.post(this, arguments.length, message, transfer); },
    start: function start() { native.start(this); },
    close: function close() { native.close(this); },
    addEventListener: function addEventListener(type, listener) {
      if (typeof listener !== 'function') return;
      const listeners = stateOf(this).listeners;
      type = String(type);
      let list = listeners.get(type);
      if (!list) listeners.set(type, (list = []));
      if (!list.includes(listener)) list.push(listener);
    },
    removeEventListener: function removeEventListener(type, listener) {
      const list = stateOf(this).listeners.get(String(type));
      const index = list ? list.indexOf(listener) : -1;
      if (index >= 0) list.splice(index, 1);
    },
  };
  for (const name of Object.keys(methods)) {
    Object.defineProperty(MessagePort.prototype, name, { value: methods[name], writable: true, configurable: true });
  }
  for (const type of ['message', 'messageerror', 'close']) {
    Object.defineProperty(MessagePort.prototype, 'on' + type, {
      configurable: true,
      get() { return stateOf(this).handlers[type]; },
      set(handler) {
        stateOf(this).handlers[type] = typeof handler === 'function' ? handler : null;
        // Setting the message handler starts the port.
        if (type === 'message') native.start(this);
      },
    });
  }
  function MessageChannel() {
    if (!new.target) throw new TypeError(native.illegalConstructor);
    const ports = native.openChannel();
    Object.defineProperty(this, 'port1', { value: ports[0], enumerable: true });
    Object.defineProperty(this, 'port2', { value: ports[1], enumerable: true });
  }
  for (const [name, value] of [['MessagePort', MessagePort], ['MessageChannel', MessageChannel],
                               ['MessageEvent', MessageEvent]]) {
    Object.defineProperty(global, name, { value, writable: true, configurable: true });
  }
  function dispatch(port, type, data, ports) {
    const state = states.get(port);
    if (!state) return;
    const event = new MessageEvent(type, { data, ports });
    event.target = port;
    event.currentTarget = port;
    const listeners = (state.listeners.get(type) || []).slice();
    if (state.handlers[type]) listeners.unshift(state.handlers[type]);
    for (const listener of listeners) {
      try {
        apply(listener, port, [event]);
      } catch (error) {
        native.reportError(error);
      }
    }
  }
  return [dispatch, MessagePort.prototype];
})
)js";

// The field count is tested before a field is read, and the field's type before its pointer. The
// tag is recognised by its address, not by its value. An object whose MessagePort is gone still
// passes; FromValue then answers null for it.
bool IsPortObject(v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (object->InternalFieldCount() != kFieldCount) return false;
  v8::Local<v8::Value> tag = object->GetInternalField(kTagField);
  return tag->IsExternal() && tag.As<v8::External>()->Value() == &kPortObjectTag;
}

void ThrowTypeError(v8::Isolate* isolate, std::string_view text) {
  isolate->ThrowException(v8::Exception::TypeError(ScriptText(isolate, text)));
}

// The transfer list of postMessage: absent, null or undefined for none; an array; or an options object whose
// "transfer" is one of those. False, with the exception pending, for anything else.
bool ReadPostTransfer(v8::Local<v8::Context> context, v8::Local<v8::Value> transfer,
                      std::vector<v8::Local<v8::Value>>* elements) {
  v8::Isolate* isolate = context->GetIsolate();
  if (transfer->IsNullOrUndefined()) return true;
  // An array is also an object, so it is ruled out first; any other object is taken for options.
  // Its `transfer` may be a getter that throws, which leaves that exception pending.
  if (!transfer->IsArray() && transfer->IsObject()) {
    if (!transfer.As<v8::Object>()->Get(context, ScriptText(isolate, "transfer")).ToLocal(&transfer)) return false;
    // Options without a `transfer` send no ports. A null there is not let through: it fails the
    // array test below.
    if (transfer->IsUndefined()) return true;
  }
  if (!transfer->IsArray()) {
    ThrowTypeError(isolate, kTransferListNotAList);
    return false;
  }
  return ReadTransferList(context, transfer.As<v8::Array>(), elements);
}

// The script's postMessage passes the port, its own argument count, the message and the transfer
// argument, in that order.
void PostFromPage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> receiver = info[0];
  if (!IsPortObject(receiver)) return ThrowTypeError(isolate, kIllegalInvocation);
  // The count tells postMessage(), which throws, from postMessage(undefined), which posts
  // undefined.
  if (info[1]->Int32Value(context).FromMaybe(0) < 1) return ThrowTypeError(isolate, kMissingMessage);
  MessagePort* port = MessagePort::FromValue(receiver);
  // Posting on a port that was closed, sent away or released is silent: the message is not even
  // cloned.
  if (!port || !port->IsEntangled()) return;
  ipc::TransferableMessage message;
  if (!ClonePostedMessage(context, info[2], info[3], receiver, &message)) return;
  // Cloning can run the page's getters, which may have destroyed the port found above, so the
  // pointer is looked up again. ClonePostedMessage answers true only after it has seen this port
  // still entangled.
  MessagePort::FromValue(receiver)->Post(std::move(message));
}

void StartFromPage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A receiver that is not a port, or whose port is gone, is ignored without an exception; close
  // does the same.
  if (MessagePort* port = MessagePort::FromValue(info[0])) port->Start();
}

void CloseFromPage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MessagePort* port = MessagePort::FromValue(info[0])) port->Close();
}

void OpenChannelFromPage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The two descriptors are the ends of one pipe, and both become ports of the calling context;
  // either can then be sent elsewhere.
  auto [first, second] = ipc::MessagePortDescriptor::CreatePair();
  v8::Local<v8::Object> port1;
  v8::Local<v8::Object> port2;
  if (!MessagePort::Entangle(context, std::move(first)).ToLocal(&port1) ||
      !MessagePort::Entangle(context, std::move(second)).ToLocal(&port2)) {
    // The context is being released: what it makes goes with it.
    ThrowTypeError(isolate, kIllegalConstructor);
    return;
  }
  // The script's MessageChannel takes index 0 as port1 and index 1 as port2.
  v8::Local<v8::Value> ports[] = {port1, port2};
  info.GetReturnValue().Set(v8::Array::New(isolate, ports, std::size(ports)));
}

void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback) {
  target->Set(context, ScriptText(context->GetIsolate(), name), v8::Function::New(context, callback).ToLocalChecked())
      .Check();
}

}  // namespace

// MessagePort

MessagePort::MessagePort(ContextMessagePorts* owner, v8::Local<v8::Object> wrapper,
                         ipc::MessagePortDescriptor descriptor)
    : owner_(owner), wrapper_(owner->isolate(), wrapper), descriptor_(std::move(descriptor)) {
  // Lets FromValue get from the script object to this port; the destructor sets it back to null.
  wrapper->SetAlignedPointerInInternalField(kPortField, this);
  connector_ = std::make_unique<ipc::Connector>(descriptor_.TakeHandleToEntangle(), kConnectorName);
  // Paused until Start, so messages that arrive before the page has set its handler wait in place
  // of being dispatched to nobody.
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  // Bound to a weak pointer, so an error notice that comes after the port is destroyed does
  // nothing.
  connector_->set_connection_error_handler(base::BindOnce(&MessagePort::OnPipeClosed, weak_factory_.GetWeakPtr()));
  // The port is not started yet, so this makes the wrapper handle weak: a port the page drops
  // before starting it can be collected.
  UpdateHold();
}

MessagePort::~MessagePort() {
  // Done first so that nothing in the teardown below can call back into OnPipeClosed.
  weak_factory_.InvalidateWeakPtrs();
  // The object stays with the page, leading nowhere; a collected one is gone already.
  if (!wrapper_.IsEmpty()) {
    v8::HandleScope scope(owner_->isolate());
    // The page may still hold the object. With a null here FromValue answers null, and later calls
    // on the object do not reach freed memory.
    wrapper_.Get(owner_->isolate())->SetAlignedPointerInInternalField(kPortField, nullptr);
    wrapper_.Reset();
  }
  connector_.reset();  // the other end hears its pipe close
}

// static
MessagePort* MessagePort::FromValue(v8::Local<v8::Value> value) {
  // Null has two meanings for callers: the value is no port object, or it is one whose MessagePort
  // has been destroyed.
  if (!IsPortObject(value)) return nullptr;
  return static_cast<MessagePort*>(value.As<v8::Object>()->GetAlignedPointerFromInternalField(kPortField));
}

// static
v8::MaybeLocal<v8::Object> MessagePort::Entangle(v8::Local<v8::Context> context,
                                                 ipc::MessagePortDescriptor descriptor) {
  ContextMessagePorts* ports = ContextMessagePorts::Of(context);
  // A context that is neither a frame's nor a worker's, or one already released, has no ports; the
  // result is then empty with no exception thrown.
  if (!ports) return {};
  return ports->Create(std::move(descriptor));
}

ipc::MessagePortDescriptor MessagePort::Disentangle() {
  // Ends the process for a port with no pipe, so DisentanglePorts checks each port before it calls
  // this.
  CHECK(IsEntangled()) << "only an entangled port can be sent";
  // The handle goes back into the descriptor before DropPipe destroys the connector. The other way
  // round the pipe would close, and there would be nothing left to send.
  descriptor_.GiveDisentangledHandle(connector_->PassHandle());
  DropPipe();
  return std::move(descriptor_);
}

void MessagePort::Start() {
  // Starting twice, or after the port was closed or sent away, does nothing. Script gets here
  // through start() and through assigning onmessage; addEventListener alone does not start a port.
  if (started_ || closed_ || !IsEntangled()) return;
  started_ = true;
  // The wrapper is made strong before messages flow, so it cannot be collected between the start
  // and the first delivery.
  UpdateHold();
  connector_->ResumeIncomingMethodCallProcessing();
}

void MessagePort::Close() {
  if (closed_) return;
  // Set before the pipe goes, so OnPipeClosed returns early and this end hears no `close` event;
  // the other end does when its pipe closes.
  closed_ = true;
  DropPipe();
}

void MessagePort::Post(ipc::TransferableMessage message) {
  if (closed_ || !IsEntangled()) return;
  connector_->Accept(std::move(message));
}

void MessagePort::DropPipe() {
  connector_.reset();
  // Has to follow the reset: without a connector the port is no longer entangled, and the wrapper
  // can become weak again.
  UpdateHold();
}

void MessagePort::UpdateHold() {
  if (wrapper_.IsEmpty()) return;
  // Only a started, open port can still call listeners, so only that one must outlive the page's
  // references. A page may set onmessage and drop the port, and messages still arrive.
  const bool hold = started_ && !closed_ && IsEntangled();
  // Returns early only for a hold already in place. A port that is not held registers its weak
  // callback on each call, which is how the constructor's call gets the first one set.
  if (hold == held_ && hold) return;
  held_ = hold;
  if (hold) {
    wrapper_.ClearWeak();
  } else {
    // The callback gets this port as its parameter; the collected object is no longer available to
    // it.
    wrapper_.SetWeak(this, &MessagePort::OnWrapperCollected, v8::WeakCallbackType::kParameter);
  }
}

// static
void MessagePort::OnWrapperCollected(const v8::WeakCallbackInfo<MessagePort>& info) {
  MessagePort* port = info.GetParameter();
  // V8 requires the handle to be reset in this callback. It also tells the destructor that there
  // is no object left whose field it should clear.
  port->wrapper_.Reset();
  // Nothing here calls into the script engine: the port only closes its pipe and leaves its owner.
  port->owner_->Delete(port);
}

bool MessagePort::Accept(ipc::TransferableMessage& message) {
  v8::Isolate* isolate = owner_->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = owner_->context();
  // The context was released or the object collected, so there is nobody to deliver to.
  if (context.IsEmpty() || wrapper_.IsEmpty()) return false;
  v8::Local<v8::Object> wrapper = wrapper_.Get(isolate);
  v8::Context::Scope context_scope(context);
  // The owner and the wrapper are taken into locals because script run from here on may destroy
  // this port; no member is read after the dispatch.
  ContextMessagePorts* owner = owner_;
  v8::Local<v8::Array> ports;
  // Entangles the ports sent along in this context and gives null for data that cannot be read.
  v8::Local<v8::Value> data = ReadPostedMessage(context, message, &ports);
  // The listeners may close this port, or end its context and with it the port.
  owner->Dispatch(wrapper, "message", data, ports);
  return true;
}

void MessagePort::OnPipeClosed() {
  // The page closed this end itself, so no event is due.
  if (closed_) return;
  closed_ = true;
  v8::Isolate* isolate = owner_->isolate();
  v8::HandleScope scope(isolate);
  // Taken as a local before DropPipe, which makes the stored handle weak; the local keeps the
  // object alive through the dispatch.
  v8::Local<v8::Object> wrapper = wrapper_.Get(isolate);
  DropPipe();
  v8::Local<v8::Context> context = owner_->context();
  if (wrapper.IsEmpty() || context.IsEmpty()) return;
  v8::Context::Scope context_scope(context);
  // Goes the same way as a message, with null data and no ports, so onclose and the `close`
  // listeners hear it.
  owner_->Dispatch(wrapper, "close", v8::Null(isolate), v8::Array::New(isolate));
}

// ContextMessagePorts

ContextMessagePorts::ContextMessagePorts() = default;

ContextMessagePorts::~ContextMessagePorts() { CloseAll(); }

// static
ContextMessagePorts* ContextMessagePorts::Of(v8::Local<v8::Context> context) {
  // Frames are asked first, then workers; a context that belongs to neither answers null.
  if (ContextMessagePorts* ports = FrameScriptContexts::PortsOf(context)) return ports;
  WorkerGlobalScope* scope = WorkerGlobalScope::FromContext(context);
  return scope ? scope->ports() : nullptr;
}

void ContextMessagePorts::Install(v8::Local<v8::Context> context, v8::FunctionCallback report_error) {
  // A second install would replace the dispatcher and prototype that existing ports rely on. After
  // CloseAll the context is empty again and this check passes.
  CHECK(context_.IsEmpty()) << "a context's ports are installed once";
  isolate_ = context->GetIsolate();
  v8::HandleScope scope(isolate_);
  v8::Context::Scope context_scope(context);
  context_.Reset(isolate_, context);

  v8::Local<v8::ObjectTemplate> port_template = v8::ObjectTemplate::New(isolate_);
  port_template->SetInternalFieldCount(kFieldCount);
  port_template_.Reset(isolate_, port_template);

  v8::Local<v8::Object> native = v8::Object::New(isolate_);
  SetFunction(context, native, "post", [](const v8::FunctionCallbackInfo<v8::Value>& info) { PostFromPage(info); });
  SetFunction(context, native, "start", &StartFromPage);
  SetFunction(context, native, "close", &CloseFromPage);
  SetFunction(context, native, "openChannel", &OpenChannelFromPage);
  // Supplied by the caller, so each kind of context can choose how an exception from a listener is
  // reported.
  SetFunction(context, native, "reportError", report_error);
  native->Set(context, ScriptText(isolate_, "illegalConstructor"), ScriptText(isolate_, kIllegalConstructor)).Check();

  v8::Local<v8::Script> script = v8::Script::Compile(context, ScriptText(isolate_, kPortSupport)).ToLocalChecked();
  // Running the script only yields its outer function; the constructors reach the global in the
  // call below.
  v8::Local<v8::Function> install = script->Run(context).ToLocalChecked().As<v8::Function>();
  v8::Local<v8::Value> args[] = {context->Global(), native};
  v8::Local<v8::Array> installed =
      install->Call(context, v8::Undefined(isolate_), std::size(args), args).ToLocalChecked().As<v8::Array>();
  // The script returns the dispatcher at index 0 and the prototype at index 1, so both places have
  // to change together.
  dispatch_.Reset(isolate_, installed->Get(context, 0).ToLocalChecked().As<v8::Function>());
  port_prototype_.Reset(isolate_, installed->Get(context, 1).ToLocalChecked().As<v8::Object>());
}

v8::Local<v8::Context> ContextMessagePorts::context() const {
  // Empty before Install and after CloseAll; Accept and OnPipeClosed test for that before they
  // dispatch.
  return context_.IsEmpty() ? v8::Local<v8::Context>() : context_.Get(isolate_);
}

void ContextMessagePorts::CloseAll() {
  // The ports are moved out and destroyed last, when the context and the dispatcher are already
  // gone, so anything called during their teardown finds Create and Dispatch refusing. The isolate
  // pointer is kept, as the port destructors still need it.
  std::map<MessagePort*, std::unique_ptr<MessagePort>> ports = std::move(ports_);
  ports_.clear();
  dispatch_.Reset();
  port_prototype_.Reset();
  port_template_.Reset();
  context_.Reset();
  ports.clear();
}

v8::MaybeLocal<v8::Object> ContextMessagePorts::Create(ipc::MessagePortDescriptor descriptor) {
  // Takes only a valid descriptor whose pipe is not already in use, and only while the context is
  // installed.
  if (context_.IsEmpty() || !descriptor.IsValid() || descriptor.IsEntangled()) return {};
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Local<v8::Object> wrapper;
  if (!port_template_.Get(isolate_)->NewInstance(context).ToLocal(&wrapper)) return {};
  wrapper->SetInternalField(kTagField, v8::External::New(isolate_, const_cast<char*>(&kPortObjectTag)));
  // Set before the step that can fail, so an object abandoned at the prototype below reads as a
  // port without a MessagePort.
  wrapper->SetAlignedPointerInInternalField(kPortField, nullptr);
  // The object comes from a template, not from the script's constructor, so it gets that
  // constructor's prototype here; its methods and `instanceof MessagePort` come from this.
  if (!wrapper->SetPrototype(context, port_prototype_.Get(isolate_)).FromMaybe(false)) return {};
  auto port = std::unique_ptr<MessagePort>(new MessagePort(this, wrapper, std::move(descriptor)));
  // Passing the moved pointer only hands over a reference, so the key is read before the map takes
  // ownership.
  ports_.emplace(port.get(), std::move(port));
  // Carries the object out of this function's scope; a port not yet started holds it only weakly.
  return scope.Escape(wrapper);
}

// Destroys the port, so the caller must not touch it afterwards.
void ContextMessagePorts::Delete(MessagePort* port) { ports_.erase(port); }

void ContextMessagePorts::Dispatch(v8::Local<v8::Object> port, const char* type, v8::Local<v8::Value> data,
                                   v8::Local<v8::Value> ports) {
  // The context was released, for example by an earlier listener.
  if (dispatch_.IsEmpty()) return;
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Local<v8::Function> dispatch = dispatch_.Get(isolate_);
  v8::Context::Scope context_scope(context);
  // Promise jobs queued by the listeners run when this scope ends, if it is the outermost one. The
  // callback scope below is declared later and therefore closes first.
  v8::MicrotasksScope microtasks(isolate_, v8::MicrotasksScope::kRunMicrotasks);
  // In a context of the script runtime its ticks queued by the listeners run when they return.
  std::optional<node::CallbackScope> callback_scope;
  if (node::Environment* environment = node::GetCurrentEnvironment(context)) {
    callback_scope.emplace(environment, port, node::async_context{0, 0});
  }
  v8::TryCatch try_catch(isolate_);
  // In the order of the script's dispatch parameters. There the `on` handler runs before the added
  // listeners, and the list is copied first, so a listener removed during a dispatch is still
  // called that time.
  v8::Local<v8::Value> args[] = {port, ScriptText(isolate_, type), data, ports};
  // The dispatcher catches what the listeners throw; what is left (the context ending) has nobody to hear it.
  dispatch->Call(context, v8::Undefined(isolate_), std::size(args), args).IsEmpty();
}

// Transfer lists

bool ReadTransferList(v8::Local<v8::Context> context, v8::Local<v8::Array> list,
                      std::vector<v8::Local<v8::Value>>* elements) {
  const uint32_t length = list->Length();
  elements->reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> element;
    // Reading an element can run a getter. If it throws, the exception stays pending and the
    // elements read so far stay in the vector. A hole reads as undefined and is refused later as
    // not a port.
    if (!list->Get(context, i).ToLocal(&element)) return false;
    elements->push_back(element);
  }
  return true;
}

base::Expected<std::vector<ipc::MessagePortDescriptor>, TransferListFailure> DisentanglePorts(
    const std::vector<v8::Local<v8::Value>>& elements, const MessagePort* source) {
  using Reason = TransferListFailure::Reason;
  // Works in two passes: all elements are checked before the first port is disentangled, so a bad
  // list leaves the page's ports as they were.
  std::vector<MessagePort*> ports;
  std::set<const MessagePort*> seen;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!IsPortObject(elements[i])) return base::Unexpected(TransferListFailure{Reason::kNotAPort, i});
    MessagePort* port = MessagePort::FromValue(elements[i]);
    // The test for null comes first, so a released port is not taken for the source when the
    // source is null as well.
    if (port && port == source) return base::Unexpected(TransferListFailure{Reason::kSourcePort, i});
    // For the list a, b, a this fails at index 2, the second mention.
    if (port && !seen.insert(port).second) return base::Unexpected(TransferListFailure{Reason::kDuplicate, i});
    // A port object whose MessagePort was destroyed is reported in the same way as one that was
    // closed or sent.
    if (!port || !port->IsEntangled()) return base::Unexpected(TransferListFailure{Reason::kNotEntangled, i});
    ports.push_back(port);
  }
  std::vector<ipc::MessagePortDescriptor> descriptors;
  descriptors.reserve(ports.size());
  // Disentangled in list order, which is the order in which the receiver entangles them for its
  // `ports`.
  for (MessagePort* port : ports) descriptors.push_back(port->Disentangle());
  return descriptors;
}

bool ClonePostedMessage(v8::Local<v8::Context> context, v8::Local<v8::Value> value, v8::Local<v8::Value> transfer,
                        v8::Local<v8::Value> posting_port, ipc::TransferableMessage* message) {
  v8::Isolate* isolate = context->GetIsolate();
  ScriptMessageCodec* codec = GetScriptMessageCodec();
  if (!codec) {
    isolate->ThrowException(v8::Exception::Error(ScriptText(isolate, kNoCodec)));
    return false;
  }
  // Comes before the list is read and any port is taken, so a value that cannot be cloned costs
  // the page none of its ports.
  if (!codec->Serialize(isolate, value, message)) return false;
  std::vector<v8::Local<v8::Value>> elements;
  if (!ReadPostTransfer(context, transfer, &elements)) return false;
  // Stays null when the message is not posted on a port; the caller then passes an empty handle
  // and no element can be refused as the source.
  const MessagePort* source = nullptr;
  if (!posting_port.IsEmpty()) {
    // The page's getters ran meanwhile: the port may have been closed, sent away or released with its context.
    source = MessagePort::FromValue(posting_port);
    // Throws nothing: the message is dropped quietly, as one posted on a closed port is.
    if (!source || !source->IsEntangled()) return false;
  }
  base::Expected<std::vector<ipc::MessagePortDescriptor>, TransferListFailure> ports =
      DisentanglePorts(elements, source);
  if (!ports.has_value()) {
    const std::string text = TransferListFailureText(ports.error());
    // Only an element that is no port is a TypeError; a source, repeated or closed port gives a
    // plain Error.
    isolate->ThrowException(ports.error().reason == TransferListFailure::Reason::kNotAPort
                                ? v8::Exception::TypeError(ScriptText(isolate, text))
                                : v8::Exception::Error(ScriptText(isolate, text)));
    return false;
  }
  message->ports = std::move(ports).value();
  return true;
}

v8::Local<v8::Value> ReadPostedMessage(v8::Local<v8::Context> context, ipc::TransferableMessage& message,
                                       v8::Local<v8::Array>* ports) {
  // The caller's handle scope holds both results.
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> received;
  for (ipc::MessagePortDescriptor& descriptor : message.ports) {
    v8::Local<v8::Object> port;
    // A port that cannot be entangled is left out, so the array may be shorter than the one that
    // was sent.
    if (MessagePort::Entangle(context, std::move(descriptor)).ToLocal(&port)) received.push_back(port);
  }
  // Ports that found no context close with the message.
  message.ports.clear();
  *ports = v8::Array::New(isolate, received.data(), received.size());
  ScriptMessageCodec* codec = GetScriptMessageCodec();
  v8::Local<v8::Value> data = codec ? codec->Deserialize(isolate, message) : v8::Local<v8::Value>();
  // With no codec, or data that cannot be read, the message is still delivered with its ports and
  // null as its data.
  return data.IsEmpty() ? v8::Null(isolate).As<v8::Value>() : data;
}

std::string TransferListFailureText(const TransferListFailure& failure) {
  // The index counts from 0, so element 2 is the third in the page's list.
  const std::string element = "Transfer list element " + std::to_string(failure.index);
  switch (failure.reason) {
    case TransferListFailure::Reason::kNotAPort:
      return element + " is not a message port";
    case TransferListFailure::Reason::kSourcePort:
      return element + " is the port the message is posted on";
    case TransferListFailure::Reason::kDuplicate:
      return element + " is listed twice";
    case TransferListFailure::Reason::kNotEntangled:
      return element + " is a port that was closed or sent away";
  }
  // Each reason returns above, so only a value outside the enum gets here.
  NOTREACHED();
  return element;
}

}  // namespace web
