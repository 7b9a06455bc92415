#pragma once

// Generic values written in the script engine's own serialization format (the one v8::ValueSerializer writes
// and v8::ValueDeserializer reads), so that the engine's deserializer makes the script values in one native
// pass: it builds objects of the same keys through the same shape transitions and reads keys it expects
// without making them again, which setting properties one API call at a time cannot do.
//
//   std::vector<uint8_t> bytes = content::WriteScriptWireValue(value);
//   v8::ValueDeserializer deserializer(isolate, bytes.data(), bytes.size());
//
// The bytes are the format's version 13, which every later engine reads. Dictionaries are plain objects (keys
// in the dictionary's order), lists dense arrays, binary data an ArrayBuffer, none null, text a string (ASCII
// as one-byte text, anything else as UTF-8, which the reader decodes with replacement characters).

#include <cstdint>
#include <vector>

#include "engine/base/values/values.h"

namespace content {

std::vector<uint8_t> WriteScriptWireValue(const base::Value& value);
std::vector<uint8_t> WriteScriptWireValue(const base::Value::Dict& dict);

}  // namespace content
