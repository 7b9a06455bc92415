#pragma once

// Freezes an object and every object reachable from it through own enumerable string-keyed properties, so that
// a world given the object cannot change it. Typed arrays are left as they are (they cannot be frozen while
// they have elements); symbol-keyed properties are not followed.
//
//   if (!context_bridge::FreezeRecursively(object, context)) return;   // something could not be frozen
//
// Each object is visited once, so cycles end and shared parts cost nothing twice; false when a read throws or an object
// refuses to freeze.

#include <v8.h>

namespace context_bridge {

bool FreezeRecursively(v8::Local<v8::Object> object, v8::Local<v8::Context> context);

}  // namespace context_bridge
