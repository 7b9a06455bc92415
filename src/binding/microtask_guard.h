#pragma once

// Decides when pending microtasks run while native code calls into script.
//
//   binding::MicrotaskGuard guard(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/true,
//                                 v8::MicrotasksScope::kRunMicrotasks);
//
// What it does follows the process's policy (process_policy.h). Where microtasks are explicit (the main
// process) the guard opens no engine scope and, unless told to skip it, runs a checkpoint at once, so that
// everything queued earlier has run before the guarded code goes on. Elsewhere (renderer and utility
// processes) the guard opens the engine's microtask scope of the given kind on the given queue and keeps it
// until it is destroyed; the outermost kRunMicrotasks scope runs the queue when it closes.
//
// The guard takes no lock; binding::Locker does that.

#include <v8.h>

#include <optional>

namespace binding {

class MicrotaskGuard {
 public:
  // `microtask_queue` may be null: the engine then uses the isolate's default queue.
  MicrotaskGuard(v8::Isolate* isolate, v8::MicrotaskQueue* microtask_queue, bool skip_checkpoint,
                 v8::MicrotasksScope::Type kind);
  MicrotaskGuard(const MicrotaskGuard&) = delete;
  MicrotaskGuard& operator=(const MicrotaskGuard&) = delete;
  ~MicrotaskGuard();

 private:
  std::optional<v8::MicrotasksScope> scope_;
};

}  // namespace binding
