#pragma once

// A script value as the bytes of the script engine's structured clone, to carry it to another isolate (a
// worker's and its page's). What cannot be cloned (functions, host objects, shared memory) is refused with a
// DataCloneError thrown in the context of the call.

#include <v8.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace web {

// The bytes of `value`; none, with the error thrown in `context`, when it cannot be cloned.
std::optional<std::vector<uint8_t>> SerializeScriptValue(v8::Local<v8::Context> context, v8::Local<v8::Value> value);
// The value the bytes stand for, made in `context`; empty for bytes that are not a clone.
v8::MaybeLocal<v8::Value> DeserializeScriptValue(v8::Local<v8::Context> context, const std::vector<uint8_t>& bytes);

}  // namespace web
