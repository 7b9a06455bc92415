#pragma once

// A bound member's memory of its receiver's class: the class's function template, looked up in the isolate's
// template cache on the member's first call that finds it there, and kept for the isolate's life. A member
// is made for one isolate, so one cache serves all its calls.

#include <v8.h>

#include "engine/gin/wrapper_info.h"

namespace binding {

class ReceiverClassCache {
 public:
  ReceiverClassCache() = default;
  ReceiverClassCache(const ReceiverClassCache&) = delete;
  ReceiverClassCache& operator=(const ReceiverClassCache&) = delete;

  // The template cached under `info` in `isolate`; empty while there is none.
  v8::Local<v8::FunctionTemplate> Get(v8::Isolate* isolate, const gin::WrapperInfo* info);

 private:
  // An eternal handle needs no release: it lives as long as the isolate, which no member outlives in use.
  v8::Eternal<v8::FunctionTemplate> class_template_;
};

}  // namespace binding
