/*
 * Passes each call straight to the binding layer's structured-clone functions and returns their
 * result, keeping no state of its own between calls.
 */
#include "src/renderer/structured_clone_codec.h"

#include "src/binding/structured_clone.h"

namespace renderer {

bool StructuredCloneCodec::Serialize(v8::Isolate* isolate, v8::Local<v8::Value> value, ipc::CloneableMessage* message) {
  return binding::SerializeValue(isolate, value, message);
}

v8::Local<v8::Value> StructuredCloneCodec::Deserialize(v8::Isolate* isolate, const ipc::CloneableMessage& message) {
  return binding::DeserializeValue(isolate, message);
}

}  // namespace renderer
