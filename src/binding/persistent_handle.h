#pragma once

// A copyable strong handle of a script value, for native records that keep a value between calls on the
// isolate's thread. Each copy holds its own engine handle.

#include <v8.h>

namespace binding {

template <typename T>
class PersistentHandle {
 public:
  PersistentHandle() = default;
  PersistentHandle(v8::Isolate* isolate, v8::Local<T> value) : isolate_(isolate) {
    if (!value.IsEmpty()) value_.Reset(isolate, value);
  }
  PersistentHandle(const PersistentHandle& other) : isolate_(other.isolate_) {
    if (!other.value_.IsEmpty()) value_.Reset(isolate_, other.value_);
  }
  PersistentHandle& operator=(const PersistentHandle& other) {
    if (this == &other) return *this;
    isolate_ = other.isolate_;
    value_.Reset();
    if (!other.value_.IsEmpty()) value_.Reset(isolate_, other.value_);
    return *this;
  }
  ~PersistentHandle() = default;

  void Reset() {
    value_.Reset();
    isolate_ = nullptr;
  }

  bool IsEmpty() const { return value_.IsEmpty(); }
  v8::Isolate* isolate() const { return isolate_; }
  // Empty when nothing is held.
  v8::Local<T> Get() const {
    if (value_.IsEmpty()) return v8::Local<T>();
    return value_.Get(isolate_);
  }

 private:
  v8::Isolate* isolate_ = nullptr;
  v8::Global<T> value_;
};

}  // namespace binding
