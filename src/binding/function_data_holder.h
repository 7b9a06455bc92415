#pragma once

// Keeps the native side of a bound member alive for as long as its function template can be called. The
// template's data is a weak external value wrapping the holder; the holder is deleted after that external has
// been collected (second weak pass), or once the isolate has been disposed.

#include <v8.h>

#include "engine/gin/per_isolate_data.h"

namespace binding {

class FunctionDataHolderBase : private gin::PerIsolateData::DisposeObserver {
 public:
  FunctionDataHolderBase(const FunctionDataHolderBase&) = delete;
  FunctionDataHolderBase& operator=(const FunctionDataHolderBase&) = delete;

  // The external wrapping this holder; empty once the isolate is about to be disposed.
  v8::Local<v8::External> GetHandle(v8::Isolate* isolate) const;

 protected:
  // The isolate must have the helper library's per-isolate data and must not be in teardown.
  explicit FunctionDataHolderBase(v8::Isolate* isolate);
  ~FunctionDataHolderBase() override;

  // Handles of its own that the holder lets go while the isolate can still take them back.
  virtual void ReleaseHandles() {}

 private:
  static void OnFirstWeakPass(const v8::WeakCallbackInfo<FunctionDataHolderBase>& info);
  static void OnSecondWeakPass(const v8::WeakCallbackInfo<FunctionDataHolderBase>& info);
  void OnIsolateWillBeDisposed() override;
  void OnIsolateDisposed() override;

  v8::Global<v8::External> handle_;
};

}  // namespace binding
