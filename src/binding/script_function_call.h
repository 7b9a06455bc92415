#pragma once

// Calling script from native code outside the emitters' emit: a script function as a top-level callback of
// the script runtime, and whether an emitter has listeners of an event.

#include <v8.h>

#include <string_view>

namespace binding {

// Calls `function` with `receiver` as `this`, as CallMethodWithArgs (event_emission.h) calls a method: inside
// the runtime's callback scope, so that a throw is handled like an uncaught exception. False when nothing was
// called (no script-runtime environment in the current context or the receiver's) or the call threw.
v8::Local<v8::Value> CallFunctionWithArgs(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                          v8::Local<v8::Function> function, v8::Local<v8::Value>* arguments,
                                          int argument_count);

// Whether the emitter has a listener of `name` (its listenerCount), asked in the emitter's creation context;
// false when that cannot be asked.
bool HasEventListeners(v8::Isolate* isolate, v8::Local<v8::Object> emitter, std::string_view name);

}  // namespace binding
