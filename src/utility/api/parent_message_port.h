#pragma once

// The script object of the utility process's parent port (utility::ParentPort): one per process, made by the
// module function on its first call and the same object on every later one. It is a plain object, not an
// emitter: the utility init script gives it its emitter face, and a message arrives as
//
//   parentPort.emit('message', { data, ports })   // ports: the transferred ports (api::MessagePort), in order
//
// Members: postMessage(value) (never with ports), start() and pause() of the delivery of incoming messages.
// The object holds its own script object for the isolate's life.
//
// Main thread only.

#include <v8.h>

#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "src/utility/parent_port.h"

namespace api {

inline constexpr char kParentPortTypeName[] = "ParentPort";
inline constexpr char kCreateParentPortFunction[] = "createParentPort";
inline constexpr char kParentPortMessageEvent[] = "message";
inline constexpr char kParentPortDataKey[] = "data";
inline constexpr char kParentPortPortsKey[] = "ports";

class ParentMessagePort : public gin::Wrappable<ParentMessagePort>, private utility::ParentPort::Delegate {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The module function: the process's parent-port object, or undefined when it cannot be made.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate);

  ParentMessagePort(const ParentMessagePort&) = delete;
  ParentMessagePort& operator=(const ParentMessagePort&) = delete;
  // Run when the isolate goes.
  ~ParentMessagePort() override;

  // Script members.
  void PostMessage(v8::Isolate* isolate, v8::Local<v8::Value> value);
  void Start();
  void Pause();

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kParentPortTypeName; }

 private:
  ParentMessagePort(v8::Isolate* isolate, utility::ParentPort* port);

  // utility::ParentPort::Delegate:
  bool OnParentPortMessage(ipc::TransferableMessage& message) override;

  v8::Isolate* const isolate_;
  utility::ParentPort* const port_;
  v8::Global<v8::Object> keep_alive_;
};

}  // namespace api
