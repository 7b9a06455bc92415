#pragma once

// The script end of a web message channel, in the main process and in utility processes (whose ports arrive
// through the parent port). A port wraps one end of a port pipe (its descriptor and a
// connector on it), posts structured-clone messages with ports to transfer, and turns what arrives into
// "message" events once delivery has begun; it emits "port-closed" once, when it is shut down or its other end
// goes. Both events come without an event object.
//
//   const { portA, portB } = openChannel();
//   portB.on('message', ({ data, transferred }) => ...);
//   portB.beginDelivery();            // messages that came before arrive now, in order
//   portA.send({ hello: 1 }, [otherPort]);
//
// A started port holds its own script object while its pipe lives, so it keeps receiving when the
// application holds no reference to it. A port is deleted with its script object, or when the script
// environment ends (whichever is first); deleting it closes its pipe end.
//
// Main thread only.

#include <v8.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/arguments.h"
#include "engine/gin/handle.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_port_descriptor.h"
#include "src/binding/converter.h"
#include "src/binding/exit_cleanup_registry.h"

namespace api {

// The script-visible texts of ports.
inline constexpr char kPortIndexPrefix[] = "Port at index ";
inline constexpr char kMissingMessageError[] = "The message to send is missing.";
inline constexpr char kTransferListError[] = "The transfer list must be an array of ports.";
inline constexpr char kNotAPortSuffix[] = " is not a valid port";
inline constexpr char kInvalidPortError[] = "An invalid port was passed in the transfer list.";
inline constexpr char kSourcePortSuffix[] = " is the port the message is sent on.";
inline constexpr char kNotEntangledReason[] = "no longer entangled (already transferred)";
// The TypeError of a transfer list that is not an array of ports where a list must be given (the utility
// process's postMessage); the renderer's IPC module raises the same text.
inline constexpr char kTransferListTypeError[] = "Transfer lists hold ports.";

class MessagePort : public gin::Wrappable<MessagePort>,
                    public binding::ExitCleanupRegistry,
                    public ipc::Connector::MessageReceiver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // (script object, native port); the native port is null for a wrapper whose port is gone.
  using MessagePortList = std::vector<std::pair<v8::Local<v8::Object>, MessagePort*>>;
  using PortChannelList = std::vector<ipc::MessagePortChannel>;

  static gin::Handle<MessagePort> Create(v8::Isolate* isolate);

  // New, paused ports for the channels of a received message, in order; `channels` is empty afterwards.
  static MessagePortList EntanglePorts(v8::Isolate* isolate, PortChannelList& channels);
  // Checks the whole list, then detaches every port: one channel per entry, in order. On the first entry that
  // fails, throws the Error, sets `*threw` and detaches nothing.
  static PortChannelList DisentanglePorts(v8::Isolate* isolate, const MessagePortList& ports, bool* threw);

  MessagePort(const MessagePort&) = delete;
  MessagePort& operator=(const MessagePort&) = delete;
  ~MessagePort() override;

  void AttachPipe(ipc::MessagePortDescriptor descriptor);
  ipc::MessagePortChannel DetachPipe();
  void HoldWrapper();

  // Script members.
  void Send(gin::Arguments* args);
  void BeginDelivery();
  void Shutdown();

  bool IsEntangled() const { return connector_ && connector_->is_valid(); }
  bool started() const { return started_; }
  bool closed() const { return closed_; }

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return "MessagePort"; }

 private:
  MessagePort();

  // ipc::Connector::MessageReceiver, the port's receiving of one message:
  bool Accept(ipc::TransferableMessage& message) override;

  v8::Isolate* isolate_ = nullptr;
  std::unique_ptr<ipc::Connector> connector_;
  bool started_ = false;
  bool closed_ = false;
  v8::Global<v8::Object> keep_alive_;
  ipc::MessagePortDescriptor descriptor_;
  base::WeakPtrFactory<MessagePort> weak_factory_{this};
};

namespace message_port {

// The module's one function: { portA, portB }, the two ends of a new pipe, neither started.
v8::Local<v8::Value> OpenChannel(gin::Arguments* args);

}  // namespace message_port
}  // namespace api

namespace binding {

// A transfer list: an array whose every element is a message port's script object; the list holds (object,
// native port) in order, the port null when the one behind the object is gone.
template <>
struct Converter<api::MessagePort::MessagePortList> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::MessagePort::MessagePortList* out);
};

}  // namespace binding
