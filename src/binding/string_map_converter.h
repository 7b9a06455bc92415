#pragma once

// Maps of UTF-8 strings to UTF-8 strings (crash annotations, printer options) as plain script objects.
//
// FromScript takes an object's own enumerable string-keyed properties, in the order the engine lists them; the
// first name or value that is not a string, or a property that cannot be read, fails the whole conversion.
// ToScript makes one data property per entry, in key order.

#include <v8.h>

#include <map>
#include <string>

#include "src/binding/converter.h"

namespace binding {

using StringMap = std::map<std::string, std::string>;

template <>
struct Converter<StringMap> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const StringMap& map);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, StringMap* out);
};

}  // namespace binding
