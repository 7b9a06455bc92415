#include "src/runtime/microtask_runner.h"

#include <node.h>

#include "engine/base/logging.h"
#include "src/binding/current_environment.h"

namespace runtime {

MicrotaskRunner::MicrotaskRunner(v8::Isolate* isolate) : isolate_(isolate) { CHECK(isolate_); }

MicrotaskRunner::~MicrotaskRunner() = default;

void MicrotaskRunner::WillProcessTask() {}

void MicrotaskRunner::DidProcessTask() {
  if (!isolate_->InContext()) return;
  v8::HandleScope scope(isolate_);
  if (!binding::CurrentEnvironment(isolate_)) {
    // A bare engine context has no runtime callbacks to run, but its promise reactions still must.
    isolate_->PerformMicrotaskCheckpoint();
    return;
  }
  // Closing an outermost callback scope is how the script runtime runs its microtask queue and the callbacks
  // queued with process.nextTick, with the same error handling as after any other callback into script.
  node::CallbackScope callback_scope(isolate_, v8::Object::New(isolate_), {0, 0});
}

}  // namespace runtime
