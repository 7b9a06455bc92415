#pragma once

// Raising script exceptions from native code. The exception is left pending on the isolate; the native code
// returns and the script sees it when the call ends.

#include <v8.h>

#include <string_view>

namespace gin {

// Throws an Error whose message is `message` (UTF-8).
void ThrowError(v8::Isolate* isolate, std::string_view message);
// Throws a TypeError whose message is `message` (UTF-8).
void ThrowTypeError(v8::Isolate* isolate, std::string_view message);
// Throws a RangeError whose message is `message` (UTF-8).
void ThrowRangeError(v8::Isolate* isolate, std::string_view message);

}  // namespace gin
