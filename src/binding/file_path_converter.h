#pragma once

// File paths cross as their UTF-8 text. A script string converts to a path (the empty string to the empty
// path); null converts too but leaves the target as it was, so that an optional path argument given as null
// keeps its default. Every other value, undefined included, fails. Lists of paths
// (std::vector<base::FilePath>) cross as arrays of such strings through the list converter.

#include <v8.h>

#include "engine/base/files/file_path.h"
#include "src/binding/converter.h"

namespace binding {

using FilePathList = std::vector<base::FilePath>;

template <>
struct Converter<base::FilePath> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::FilePath& path);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* out);
};

}  // namespace binding
