#pragma once

// Files a page holds (one the user picked in a file input or dropped on the page): script objects that carry
// the file's local path, which the engine keeps inside the object, out of the page's reach.
//
//   v8::Local<v8::Object> file = web::NewFileObject(context, "/home/user/notes.txt").ToLocalChecked();
//   v8::Local<v8::String> path = web::FilePathOf(file);   // empty for anything that is not a file object

#include <v8.h>

#include <string_view>

namespace web {

// A new file object in `context`; empty when making it threw.
v8::MaybeLocal<v8::Object> NewFileObject(v8::Local<v8::Context> context, std::string_view path);
v8::MaybeLocal<v8::Object> NewFileObject(v8::Local<v8::Context> context, v8::Local<v8::String> path);

v8::Local<v8::String> FilePathOf(v8::Local<v8::Value> value);

}  // namespace web
