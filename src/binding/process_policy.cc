#include "src/binding/process_policy.h"

#include <atomic>

#include "engine/base/logging.h"

namespace binding {

namespace {

std::atomic<ProcessPolicy> g_policy{ProcessPolicy()};
// A guard on any thread reads it without waiting for anyone.
static_assert(std::atomic<ProcessPolicy>::is_always_lock_free);
std::atomic<bool> g_installed{false};

}  // namespace

void InstallProcessPolicy(ProcessPolicy policy) {
  if (g_installed.exchange(true)) {
    CHECK(g_policy.load() == policy) << "the process policy of the binding layer is installed once";
    return;
  }
  g_policy.store(policy);
}

ProcessPolicy GetProcessPolicy() { return g_policy.load(); }

}  // namespace binding
