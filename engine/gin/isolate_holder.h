#pragma once

// Owns an isolate from its initialisation to its disposal, with the library's per-isolate data beside it.

#include <v8.h>

#include <memory>

#include "engine/gin/per_isolate_data.h"

namespace gin {

class IsolateHolder {
 public:
  // Initialises `isolate`, which comes from v8::Isolate::Allocate() and is already registered with the
  // platform, with `allocator` (kept by the caller for the isolate's whole life) and a heap sized for this
  // machine, then attaches the per-isolate data. A non-zero `initial_young_generation_bytes` is the young
  // generation's size at start (bounded by its largest size for this machine; the engine grows it from there
  // as it would from its own smaller start); engine flags that size it still decide over it.
  IsolateHolder(v8::Isolate* isolate, v8::ArrayBuffer::Allocator* allocator, size_t initial_young_generation_bytes = 0);
  IsolateHolder(const IsolateHolder&) = delete;
  IsolateHolder& operator=(const IsolateHolder&) = delete;
  // Tells the per-isolate data's observers that the isolate is about to go (unless the owner already did),
  // disposes the isolate and then tells them it is gone. No thread may hold the isolate's lock or have it
  // entered. An owner that unregisters the isolate from its platform first calls
  // isolate_data()->NotifyIsolateWillBeDisposed() before doing so, while the isolate still runs tasks.
  ~IsolateHolder();

  v8::Isolate* isolate() const { return isolate_; }
  PerIsolateData* isolate_data() const { return isolate_data_.get(); }

 private:
  v8::Isolate* const isolate_;
  std::unique_ptr<PerIsolateData> isolate_data_;
};

}  // namespace gin
