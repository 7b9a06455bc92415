#pragma once

// The main process's part of its environment's set-up: where the runtime's bootstrap scripts look for the
// application, in the resources directory. Two private properties of the context's global object hold it:
// "appSearchPaths", the names to try in order ("app.pelk", then, unless the build allows only the archive, the
// unpacked folder "app" and the default application's archive "default_app.pelk"), and
// "archiveOnlyApplicationFuse", the archive-only fuse as a boolean.

#include <v8.h>

#include "src/runtime/script_runtime_kind.h"

namespace runtime {

// Sets both properties on `context`'s global object.
void SetApplicationSearchList(v8::Local<v8::Context> context, const ScriptRuntimeFuses& fuses);

}  // namespace runtime
