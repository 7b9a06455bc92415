#pragma once

// How this process runs its isolates, which decides what binding::MicrotaskGuard and binding::Locker do.
//
//   binding::InstallProcessPolicy({.explicit_microtasks = false, .isolate_shared_across_threads = false});
//
// The runtime installs it once, at start-up, from the process's role (runtime::SetUpBindingPolicy), before
// the first isolate is made. A process that installs none keeps the default, the main process's, which is
// also what tests and tools that never start a process of another kind get.
//
// Any thread may read it; it never changes once installed, since the guards of live isolates rely on it.

#include <atomic>

namespace binding {

struct ProcessPolicy {
  // The isolates run microtasks at explicit checkpoints only, so the binding layer takes them itself: a
  // guard opens no engine scope and, unless told to skip it, runs a checkpoint. Otherwise the isolates use
  // the engine's microtask scopes, and a guard opens one.
  bool explicit_microtasks = true;
  // Threads other than the isolate's own (the engine's) may reach code that enters the isolate, so a
  // binding::Locker takes the isolate lock. Otherwise only the isolate's own thread uses it.
  bool isolate_shared_across_threads = true;

  bool operator==(const ProcessPolicy&) const = default;
};

// Installing the policy that is installed already changes nothing; installing another one stops the process.
// At start-up, on one thread.
void InstallProcessPolicy(ProcessPolicy policy);

namespace internal {
// Every bound call reads it, so it is read in place rather than through a call.
inline std::atomic<ProcessPolicy> g_process_policy{ProcessPolicy()};
// A guard on any thread reads it without waiting for anyone.
static_assert(std::atomic<ProcessPolicy>::is_always_lock_free);
}  // namespace internal

// The installed policy; the default one until a policy is installed.
inline ProcessPolicy GetProcessPolicy() { return internal::g_process_policy.load(); }

}  // namespace binding
