/*
 * Runs pending microtasks at once or holds a V8 microtasks scope, as the process policy decides.
 */
#include "src/binding/microtask_guard.h"

#include "src/binding/process_policy.h"

namespace binding {

MicrotaskGuard::MicrotaskGuard(v8::Isolate* isolate, v8::MicrotaskQueue* microtask_queue, bool skip_checkpoint,
                               v8::MicrotasksScope::Type kind) {
  if (GetProcessPolicy().explicit_microtasks) {
    // Nothing runs the isolate's microtasks unless we ask.
    if (!skip_checkpoint) isolate->PerformMicrotaskCheckpoint();
    // scope_ stays empty, so the destructor has nothing to close.
    return;
  }
  scope_.emplace(isolate, microtask_queue, kind);
}

MicrotaskGuard::~MicrotaskGuard() = default;

}  // namespace binding
