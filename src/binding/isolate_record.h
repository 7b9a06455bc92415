#pragma once

// What the binding layer keeps per isolate beside the helper library's per-isolate data: script objects,
// which the library's template caches cannot hold. Made on first use for an isolate that has the library's
// per-isolate data; its handles are released when the isolate is about to be disposed.
//
// Keeping these per isolate (rather than in process-wide handles) lets a process run more than one isolate:
// a handle of one isolate must never be used in another.

#include <v8.h>

#include "engine/gin/per_isolate_data.h"

namespace binding {

class IsolateRecord final : private gin::PerIsolateData::DisposeObserver {
 public:
  // The record of `isolate`, made on first use. The isolate must have the helper library's per-isolate data
  // and must not be in teardown.
  static IsolateRecord* From(v8::Isolate* isolate);

  IsolateRecord(const IsolateRecord&) = delete;
  IsolateRecord& operator=(const IsolateRecord&) = delete;

  // The prototype the script side registered for every event emitter; empty until then.
  v8::Global<v8::Object>& event_emitter_prototype() { return event_emitter_prototype_; }

 private:
  explicit IsolateRecord(v8::Isolate* isolate);
  ~IsolateRecord() override;

  void OnIsolateWillBeDisposed() override;
  void OnIsolateDisposed() override;

  v8::Isolate* const isolate_;
  v8::Global<v8::Object> event_emitter_prototype_;
};

}  // namespace binding
