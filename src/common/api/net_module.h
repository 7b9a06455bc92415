#pragma once

// The net module of the main process and utility processes: network functions tied to no browsing profile.
//
//   const { net } = require('kestrane');
//   net.isOnline();                                  // a non-loopback interface is up with an address
//   net.isValidHeaderName('Content-Type');           // HTTP's field grammar
//   net.fileURLToFilePath('file:///tmp/a%20b');      // '/tmp/a b'; throws for other URLs
//   net.resolveHost('localhost').then(({endpoints}) => ...);
//
// Resolution never leaves the machine (engine/net/host_resolver.h). The names are listed in docs/api.md.

#include <v8.h>

namespace api {

inline constexpr char kNetModuleName[] = "kestrane_net";

void InitializeNetModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                         void* priv);

}  // namespace api
