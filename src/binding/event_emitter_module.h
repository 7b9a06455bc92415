#pragma once

// The built-in module through which the start-up script hands the event-emitter prototype to native code:
//
//   const { setEventEmitterPrototype } = process._linkedBinding('kestrane_event_emitter');
//   setEventEmitterPrototype(require('events').EventEmitter.prototype);   // once; a second call throws
//
// The main process and utility processes register it with their built-in modules; RegisterEventEmitterModule
// makes it a linked binding of a single environment instead.

#include <node.h>
#include <v8.h>

namespace binding {

inline constexpr char kEventEmitterModuleName[] = "kestrane_event_emitter";

// The module's initialiser: sets the one-time export "setEventEmitterPrototype" on `exports`.
void InitializeEventEmitterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context, void* priv);

// Makes the module reachable from `environment`'s scripts through process._linkedBinding.
void RegisterEventEmitterModule(node::Environment* environment);

}  // namespace binding
