#pragma once

// Generic values (base::Value) towards script, as the values that JSON text would give: none as null,
// booleans, numbers, strings, lists as arrays and dictionaries as plain objects (keys in the dictionary's
// order). Binary data becomes an ArrayBuffer holding a copy of the bytes.

#include <v8.h>

#include "engine/base/values/values.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<base::Value> {
  // Empty when an element cannot be made (the engine is terminating, say).
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::Value& value);
};

template <>
struct Converter<base::Value::Dict> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::Value::Dict& dict);
};

}  // namespace binding
