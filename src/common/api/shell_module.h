#pragma once

// The shell module, which every process type may load: the desktop shell's operations.
//
//   const { shell } = require('kestrane');
//   shell.openPath('/home/me/report.pdf').then((error) => ...);    // '' when it opened
//   shell.openExternal('https://example.com/', {activate: false});  // rejects with the shell's reason
//   shell.trashItem('/home/me/old.txt');                              // the desktop trash, off the script thread
//
// The names, keys and texts are listed in docs/api.md.

#include <v8.h>

namespace api {

inline constexpr char kShellModuleName[] = "kestrane_shell";

void InitializeShellModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                           void* priv);

}  // namespace api
