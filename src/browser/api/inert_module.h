#pragma once

// A main-process module that has nothing to do on this platform: its record is registered so that the runtime's
// scripts can load it by name, and its exports stay empty.

#include <v8.h>

namespace api {

void InitializeInertModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                           void* priv);

}  // namespace api
