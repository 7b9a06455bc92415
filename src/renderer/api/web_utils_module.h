#pragma once

// The renderer's web-utilities module: the local path of a file object the page holds.

#include <v8.h>

namespace api {

// The module's one export and the TypeError for a value that is not a file object (recorded in docs/api.md).
inline constexpr char kFilePathOfFileExport[] = "filePathOfFile";
inline constexpr char kNotAFileObjectMessage[] =
    "The value is not a file object: only files that the page holds have paths";

// The file's path; for any other value (undefined included) the TypeError, and an empty string.
v8::Local<v8::String> FilePathOfFileObject(v8::Isolate* isolate, v8::Local<v8::Value> value);

void InitializeWebUtilsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context, void* priv);

}  // namespace api
