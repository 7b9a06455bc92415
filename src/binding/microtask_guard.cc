#include "src/binding/microtask_guard.h"

#include "src/runtime/process_type.h"

namespace binding {

MicrotaskGuard::MicrotaskGuard(v8::Isolate* isolate, v8::MicrotaskQueue* microtask_queue, bool skip_checkpoint,
                               v8::MicrotasksScope::Type kind) {
  if (runtime::IsBrowserProcess()) {
    // The main process's isolate has an explicit policy: nothing runs microtasks for us unless we ask.
    if (!skip_checkpoint) isolate->PerformMicrotaskCheckpoint();
    return;
  }
  scope_.emplace(isolate, microtask_queue, kind);
}

MicrotaskGuard::~MicrotaskGuard() = default;

}  // namespace binding
