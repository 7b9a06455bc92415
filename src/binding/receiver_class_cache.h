#pragma once

// A bound member's memory of its receiver's class: the class's function template, looked up in the isolate's
// template cache on the member's first call that finds it there, and kept until the isolate goes. A member
// is made for one isolate, so one cache serves all its calls, and every call after the first reads it without
// asking the engine for anything.

#include <v8.h>

#include <cstring>

#include "engine/gin/wrapper_info.h"

namespace binding {

class ReceiverClassCache {
 public:
  ReceiverClassCache() = default;
  ReceiverClassCache(const ReceiverClassCache&) = delete;
  ReceiverClassCache& operator=(const ReceiverClassCache&) = delete;

  // The template cached under `info` in `isolate`; empty while there is none.
  v8::Local<v8::FunctionTemplate> Get(v8::Isolate* isolate, const gin::WrapperInfo* info) {
    if (class_template_.IsEmpty()) return Find(isolate, info);
    // A strong handle is a pointer to its slot, as a local handle is, and its slot outlives the call: it
    // serves as a local handle as it is, with no new handle made.
    v8::Local<v8::FunctionTemplate> local;
    std::memcpy(static_cast<void*>(&local), static_cast<const void*>(&class_template_), sizeof local);
    return local;
  }

  // Lets the template go; the isolate is about to be disposed.
  void Reset() { class_template_.Reset(); }

 private:
  v8::Local<v8::FunctionTemplate> Find(v8::Isolate* isolate, const gin::WrapperInfo* info);

  v8::Global<v8::FunctionTemplate> class_template_;
};
static_assert(sizeof(v8::Global<v8::FunctionTemplate>) == sizeof(v8::Local<v8::FunctionTemplate>),
              "a strong handle is its slot, as a local handle is");

}  // namespace binding
