#pragma once

// Script values that leave the isolate as structured-clone bytes (structured_clone.h). Unlike the other
// converters, FromScript throws: a value that cannot be cloned raises the serializer's Error, and the caller
// stops with it pending. ToScript gives null for bytes that do not read.

#include <v8.h>

#include "engine/ipc/cloneable_message.h"
#include "src/binding/converter.h"
#include "src/binding/structured_clone.h"

namespace binding {

template <>
struct Converter<ipc::CloneableMessage> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const ipc::CloneableMessage& message) {
    return DeserializeValue(isolate, message);
  }
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ipc::CloneableMessage* out) {
    return SerializeValue(isolate, value, out);
  }
};

}  // namespace binding
