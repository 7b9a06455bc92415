#include "src/runtime/binding_policy_setup.h"

#include "src/binding/process_policy.h"
#include "src/runtime/process_type.h"

namespace runtime {

void SetUpBindingPolicy() {
  // Two answers that agree today, each with its own reason: the main process's isolate has the explicit
  // microtask policy it is created with, and it is the one process whose isolate the engine's threads reach.
  const bool main_process = IsBrowserProcess();
  binding::InstallProcessPolicy({.explicit_microtasks = main_process, .isolate_shared_across_threads = main_process});
}

}  // namespace runtime
