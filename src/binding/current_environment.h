#pragma once

// The script-runtime environment that native code is running in.

#include <node.h>
#include <v8.h>

namespace binding {

// The environment of the isolate's current context; null when no context is entered or the context is not
// one of the script runtime's (a bare engine context, or a context whose environment has gone).
node::Environment* CurrentEnvironment(v8::Isolate* isolate);

}  // namespace binding
