#pragma once

// The renderer's crash-reporter module: the process's crash keys for scripts of a page process, through the
// same three functions, under the same names, as the plain script runtime's process object
// (src/runtime/crash_keys.h). The table belongs to the process; the module keeps nothing of its own.

#include <v8.h>

namespace api {

void InitializeRendererCrashReporterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                           v8::Local<v8::Context> context, void* priv);

}  // namespace api
