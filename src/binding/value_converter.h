#pragma once

// Generic values (base::Value) both ways, through the engine's value converter
// (engine/content/common/script_value_converter.h gives its rules): none as null, lists as arrays,
// dictionaries as plain objects, binary data as an ArrayBuffer copy; from script, objects give dictionaries
// of their own enumerable string keys, buffers and views binary data, and functions are skipped.

#include <v8.h>

#include "engine/base/values/values.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<base::Value> {
  // Empty when an element cannot be made (the engine is terminating, say).
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::Value& value);
  // False, with `out` unchanged, when the engine's converter gives nothing (a cycle, too deep, a throwing
  // getter, a function at the top).
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Value* out);
};

template <>
struct Converter<base::Value::Dict> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::Value::Dict& dict);
  // Only a value that converts to a dictionary: an array, a string or a number gives false.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Value::Dict* out);
};

}  // namespace binding
