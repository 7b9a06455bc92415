#pragma once

// The script-engine utility module, which every process type may load: the engine's facilities that the
// runtime's own scripts use directly.
//
//   const util = process._linkedBinding('kestrane_v8_util');
//   util.setHiddenValue(object, 'owner', value);   // a private property: no script that only sees `object`
//   util.getHiddenValue(object, 'owner');          // can find it
//
// Exports: getHiddenValue, setHiddenValue, getObjectHash, takeHeapSnapshot, requestGarbageCollectionForTesting,
// triggerFatalErrorForTesting, runUntilIdle (see docs/api.md).

#include <v8.h>

namespace api {

// Runs the current thread's ready tasks until none is left (the export runUntilIdle); nothing on a thread
// without a task runner. For a script that has to see what its calls posted.
void RunCurrentThreadUntilIdle();

// The module's initialiser (record "kestrane_v8_util", see builtin_modules.inc): sets the exports on `exports`.
void InitializeScriptEngineUtilModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context, void* priv);

}  // namespace api
