#pragma once

// The page's message channels: `MessageChannel` and `MessagePort` in every frame context, main and isolated
// worlds alike, and in every worker's context (on the worker's thread). A port is one end of a port pipe
// (engine/ipc/message_port_descriptor.h), so it may be sent to another context or another process and go on
// carrying the same conversation there.
//
//   const { port1, port2 } = new MessageChannel();
//   port2.onmessage = ({ data, ports }) => ...;   // setting onmessage starts the port
//   port1.postMessage({ n: 1 }, [other.port1]);   // a transfer list of ports (or { transfer: [...] })
//   port1.close();                                // port2 hears 'close'
//
// A port keeps what arrives in its pipe until it is started (start(), or setting onmessage), then delivers in
// order: 'message' events with `data` and `ports` (new ports of this context, paused). A started port hears
// 'close' once when its other end is closed or goes away, after every message sent before (a port that is not
// started hears it when it starts, after those messages). Posting on a port that was
// closed or sent away does nothing. A sent port's object stays and does nothing from then on; its pipe, with
// what was not delivered yet, goes with the message.
//
// Every port belongs to the context it was made or received in and goes with it: the context's release (a
// worker's end, for a worker's context) closes its ports, and their other ends hear of it. A started port that can
// still receive keeps its own script object alive; any other port goes when its object is collected.
//
// A context's ports are used on that context's thread only.

#include <v8.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/base/types/expected.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_port_descriptor.h"

namespace web {

class ContextMessagePorts;

class MessagePort final : private ipc::Connector::MessageReceiver {
 public:
  MessagePort(const MessagePort&) = delete;
  MessagePort& operator=(const MessagePort&) = delete;
  ~MessagePort() override;

  // The port of a port object of any context; null for any other value, and for a port object whose port went
  // (with its context, or collected).
  static MessagePort* FromValue(v8::Local<v8::Value> value);
  // A new port object of `context` on the pipe end `descriptor`, paused until the page starts it. Empty when
  // `context` has no ports (it is not a frame context, or it is being released) and for a descriptor that
  // carries no pipe; the descriptor is closed then.
  static v8::MaybeLocal<v8::Object> Entangle(v8::Local<v8::Context> context, ipc::MessagePortDescriptor descriptor);

  // It holds its pipe: neither closed nor sent away.
  bool IsEntangled() const { return connector_ && connector_->is_valid(); }
  // Takes the pipe out for sending; the port does nothing from now on. Only for an entangled port.
  ipc::MessagePortDescriptor Disentangle();

  // The page's members (postMessage is the binding's, in message_port.cc).
  void Start();
  void Close();
  // Writes `message` into the pipe; nothing when the port is not entangled.
  void Post(ipc::TransferableMessage message);

 private:
  friend class ContextMessagePorts;
  MessagePort(ContextMessagePorts* owner, v8::Local<v8::Object> wrapper, ipc::MessagePortDescriptor descriptor);

  // ipc::Connector::MessageReceiver:
  bool Accept(ipc::TransferableMessage& message) override;
  // The other end went (closed, sent into nowhere, its process gone), or what came could not be read.
  void OnPipeClosed();
  // Drops the pipe and the hold on the script object.
  void DropPipe();
  // A started port that can receive holds its script object; any other lets it be collected.
  void UpdateHold();
  static void OnWrapperCollected(const v8::WeakCallbackInfo<MessagePort>& info);
  static void DeleteCollected(const v8::WeakCallbackInfo<MessagePort>& info);

  ContextMessagePorts* owner_;
  v8::Global<v8::Object> wrapper_;
  bool held_ = false;
  bool collected_ = false;
  ipc::MessagePortDescriptor descriptor_;
  std::unique_ptr<ipc::Connector> connector_;
  bool started_ = false;
  bool closed_ = false;
  base::WeakPtrFactory<MessagePort> weak_factory_{this};
};

// The ports of one frame context, which owns them: made when the context's globals are installed, emptied
// when the context is released.
class ContextMessagePorts {
 public:
  ContextMessagePorts();
  ContextMessagePorts(const ContextMessagePorts&) = delete;
  ContextMessagePorts& operator=(const ContextMessagePorts&) = delete;
  ~ContextMessagePorts();

  // Installs `MessageChannel`, `MessagePort` and `MessageEvent` on the global of `context`, whose ports this
  // object keeps from now on. `report_error` is the native function that hears what a listener threw.
  void Install(v8::Local<v8::Context> context, v8::FunctionCallback report_error);
  // Closes and deletes every port; their objects do nothing from then on. Nothing can be made afterwards.
  void CloseAll();

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const;
  size_t size() const { return ports_.size(); }

  // The ports of a frame context or of a worker's context; null for any other context, and once released.
  static ContextMessagePorts* Of(v8::Local<v8::Context> context);

 private:
  friend class MessagePort;
  // A new port's object, made in the context; empty when the context has no ports (any more).
  v8::MaybeLocal<v8::Object> Create(ipc::MessagePortDescriptor descriptor);
  void Delete(MessagePort* port);
  // Hands a collected port over to its second weak pass, which deletes it.
  void Release(MessagePort* port);
  // Calls the page's listeners of `type` on `port`: (data, ports) for a message.
  void Dispatch(v8::Local<v8::Object> port, const char* type, v8::Local<v8::Value> data, v8::Local<v8::Value> ports);

  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  v8::Global<v8::ObjectTemplate> port_template_;
  v8::Global<v8::Object> port_prototype_;
  v8::Global<v8::Function> dispatch_;
  std::map<MessagePort*, std::unique_ptr<MessagePort>> ports_;
};

// Why a transfer list was refused, with the position of the element at fault.
struct TransferListFailure {
  enum class Reason { kNotAPort, kSourcePort, kDuplicate, kNotEntangled };
  Reason reason;
  size_t index;
};

// The elements of a transfer list as they are now (reading them may run the page's getters); false, with the
// exception pending, when an element cannot be read.
bool ReadTransferList(v8::Local<v8::Context> context, v8::Local<v8::Array> list,
                      std::vector<v8::Local<v8::Value>>* elements);
// Checks the whole list before any port leaves: every element a port, each once, each entangled, none the
// port `source` (when given) that sends the message. Then takes every pipe out, in order. On the first element
// at fault nothing was taken.
base::Expected<std::vector<ipc::MessagePortDescriptor>, TransferListFailure> DisentanglePorts(
    const std::vector<v8::Local<v8::Value>>& elements, const MessagePort* source = nullptr);
// The page's text for a refused transfer list.
std::string TransferListFailureText(const TransferListFailure& failure);

// What a postMessage sends, from a port, a Worker object or a worker's global alike: `value` cloned by the
// embedder's codec (script_message_codec.h), then the ports of `transfer` (absent, null or undefined for none;
// an array; or an options object whose "transfer" is one of those), the whole list checked before any port
// leaves its context; `posting_port`, when given, may not be among them. False when nothing is to be sent:
// with an exception pending, or without one when the posting port was closed, sent away or released while
// the page's getters ran.
bool ClonePostedMessage(v8::Local<v8::Context> context, v8::Local<v8::Value> value, v8::Local<v8::Value> transfer,
                        v8::Local<v8::Value> posting_port, ipc::TransferableMessage* message);
// What a received message holds, made in `context`: its ports as paused ports of the context (into `ports`),
// and the value the codec reads (null without a codec or when the bytes do not read). Never throws.
v8::Local<v8::Value> ReadPostedMessage(v8::Local<v8::Context> context, ipc::TransferableMessage& message,
                                       v8::Local<v8::Array>* ports);

}  // namespace web
