#pragma once

// The main process's one IPC object, on which the application hears its pages' messages and answers their
// invokes. The object is made here; the main process's init script gives it its members (lib/browser/page_ipc.js).

#include <v8.h>

namespace api {

void InitializeIpcMainModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                             void* priv);

}  // namespace api
