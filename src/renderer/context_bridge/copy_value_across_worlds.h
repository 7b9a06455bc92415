#pragma once

// Passes a script value from one world's context into another's, in the same isolate, so that no object is
// ever shared between worlds:
//
//   context_bridge::ContextBridgeObjectCache cache;
//   v8::Local<v8::Value> copy;
//   if (!context_bridge::CopyValueAcrossWorlds(isolated, main, value, isolated->Global(), &cache,
//                                              /*support_dynamic_properties=*/false, /*recursion_depth=*/0,
//                                              context_bridge::ErrorTarget::kSource).ToLocal(&copy)) {
//     return;   // the failure is pending in the error-target context
//   }
//
// Primitives pass as they are. A function becomes a proxy in the destination world that calls it back in its
// own world with the parent value as its receiver (and a proxy passed back becomes its function again); a
// promise becomes a destination promise that settles when the source does; an Error becomes a new Error with
// its message only; arrays and plain objects are made anew, element by element; a node of the destination
// frame's document becomes that world's own wrapper of the node, a file object a file object of the same file,
// a message port a port of the destination world on the same pipe (the source world's object stops working,
// as after a transfer); anything else is structured-cloned. Values nested 1000 levels deep fail with a
// TypeError.
//
// A proxy calls, and a forwarded promise settles, only while the world its function (or its waiting promise)
// belongs to is still there: a call after that throws in the caller, a settlement after that does nothing.
//
// Everything runs on the renderer's main thread, with a handle scope open that outlives `cache`.

#include <v8.h>

#include "src/renderer/context_bridge/object_cache.h"

namespace context_bridge {

// Where failures of a pass are thrown, and where structured cloning runs.
enum class ErrorTarget { kSource, kDestination };

inline constexpr int kMaxRecursionDepth = 1000;

// Empty when the pass failed; a script exception is then pending in the error-target context.
v8::MaybeLocal<v8::Value> CopyValueAcrossWorlds(v8::Local<v8::Context> source_context,
                                                v8::Local<v8::Context> destination_context, v8::Local<v8::Value> value,
                                                v8::Local<v8::Value> parent_value, ContextBridgeObjectCache* cache,
                                                bool support_dynamic_properties, int recursion_depth,
                                                ErrorTarget error_target);

// A plain object made anew in the destination context, own enumerable properties (symbols too) in order;
// `recursion_depth` is the level of its properties (one below the object's own).
v8::MaybeLocal<v8::Object> CopyPlainObject(v8::Local<v8::Context> source_context,
                                           v8::Local<v8::Context> destination_context, v8::Local<v8::Object> source,
                                           ContextBridgeObjectCache* cache, bool support_dynamic_properties,
                                           int recursion_depth, ErrorTarget error_target);

// Whether the context still belongs to a world of a frame: made by a frame's script contexts and not released.
bool IsLiveWorldContext(v8::Local<v8::Context> context);

}  // namespace context_bridge
