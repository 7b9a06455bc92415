#pragma once

// The archive module, which every process type may load: read access to application archives for scripts.
//
//   const { splitPath, Archive } = process._linkedBinding('kestrane_archive');
//   splitPath('/opt/app/resources/app.pelk/lib/main.js');
//       // { isPelk: true, pelkPath: '/opt/app/resources/app.pelk', filePath: 'lib/main.js' }
//   const archive = new Archive('/opt/app/resources/app.pelk');
//   archive.stat('lib');          // { size, offset, type: 2 }
//   archive.readdir('lib');       // ['main.js', ...]
//
// The members and result keys are listed in docs/api.md. The runtime's start-up scripts (lib/archive/) route
// the script runtime's file functions and its module loader through this module.

#include <v8.h>

#include <string_view>

namespace api {

// The split function's name and the keys of its result.
inline constexpr std::string_view kSplitFunctionName = "splitPath";
inline constexpr std::string_view kIsArchiveKey = "isPelk";
inline constexpr std::string_view kArchivePathKey = "pelkPath";
inline constexpr std::string_view kInnerPathKey = "filePath";

// The module's initialiser (record "kestrane_archive", see builtin_modules.inc): sets the split function and the
// archive class on `exports`.
void InitializeArchiveModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                             void* priv);

}  // namespace api
