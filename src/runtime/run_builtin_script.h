#pragma once

// Running one of the runtime's built-in scripts (src/runtime/builtin_scripts.h) as a function.

#include <v8.h>

#include <string_view>
#include <vector>

namespace runtime {

// Compiles the built-in script `id` as the body of a function with `parameters` as its parameter names, calls
// it with an undefined receiver and `arguments` in `context`, and returns its result. An unknown id or an
// exception (which is caught and logged with the id) gives an empty result.
v8::MaybeLocal<v8::Value> RunBuiltinScript(v8::Local<v8::Context> context, std::string_view id,
                                           const std::vector<v8::Local<v8::String>>& parameters,
                                           const std::vector<v8::Local<v8::Value>>& arguments);

}  // namespace runtime
