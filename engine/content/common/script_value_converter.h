#pragma once

// The engine's conversion between generic values (base::Value) and script values, both ways:
//
//   content::ScriptValueConverter converter;
//   v8::Local<v8::Value> script = converter.ToScript(value, context);
//   std::optional<base::Value> back = converter.FromScript(script, context);
//
// Towards script: none is null, lists are arrays, dictionaries plain objects (keys in the dictionary's order),
// binary data an ArrayBuffer holding a copy of the bytes.
//
// From script: null is none; booleans and strings as they are; a number that is a 32-bit integer is an integer,
// any other finite number a double, NaN and the infinities none (as JSON writes them). Arrays become lists,
// ArrayBuffers and their views binary data (a copy of the bytes the view covers), other objects dictionaries of
// their own enumerable string keys. Undefined, functions, symbols and big integers are skipped inside a
// dictionary and become none inside a list; at the top they do not convert. An object that contains itself
// (a cycle through its ancestors; the same object twice side by side is fine) or that is nested deeper than
// kMaxDepth does not convert, nor does anything whose getter throws (the exception is swallowed).
//
// Objects go through the engine's serializer first, which reads plain data natively; what it refuses (a
// function, a symbol, a proxy, a wrapped native object) or what reads differently that way (an object met
// twice, Dates, holes, ...) is converted again property by property, so a getter inside such a value runs
// twice.
//
// A converter holds no state between calls; each call needs a current context of `context`'s isolate.

#include <v8.h>

#include <optional>

#include "engine/base/values/values.h"

namespace content {

class ScriptValueConverter {
 public:
  // Objects and arrays nested this deep still convert; one level more does not.
  static constexpr int kMaxDepth = 100;

  ScriptValueConverter() = default;
  ScriptValueConverter(const ScriptValueConverter&) = delete;
  ScriptValueConverter& operator=(const ScriptValueConverter&) = delete;

  // Empty when a script value cannot be made (the isolate is terminating, say).
  v8::Local<v8::Value> ToScript(const base::Value& value, v8::Local<v8::Context> context) const;
  v8::Local<v8::Value> ToScript(const base::Value::Dict& dict, v8::Local<v8::Context> context) const;

  // Nothing when `value` does not convert (see above).
  std::optional<base::Value> FromScript(v8::Local<v8::Value> value, v8::Local<v8::Context> context) const;
};

}  // namespace content
