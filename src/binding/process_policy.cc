/*
 * Stores the process policy on the first call; a later call only checks that it brings the same
 * policy.
 */
#include "src/binding/process_policy.h"

#include <atomic>

#include "engine/base/logging.h"

namespace binding {

namespace {

std::atomic<bool> g_installed{false};

}  // namespace

void InstallProcessPolicy(ProcessPolicy policy) {
  if (g_installed.exchange(true)) {
    CHECK(internal::g_process_policy.load() == policy) << "the process policy of the binding layer is installed once";
    return;
  }
  internal::g_process_policy.store(policy);
}

}  // namespace binding
