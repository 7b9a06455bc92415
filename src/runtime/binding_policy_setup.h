#pragma once

// The binding layer's process policy (src/binding/process_policy.h), chosen from the process's role.
//
// The main process's isolate runs microtasks at explicit checkpoints and may be reached from the engine's
// threads; every other process (renderer, utility and the engine's other children) leaves microtasks to the
// engine's scopes and uses its isolate on its own thread only. Each process sets this up once, early in its
// start-up and before it makes an isolate; calling it again installs the same policy and changes nothing.

namespace runtime {

void SetUpBindingPolicy();

}  // namespace runtime
