#pragma once

// The end of a child process (base::TerminationStatus) towards script: one of eight texts, several statuses
// sharing one. A status outside the enumeration stops the process.

#include <v8.h>

#include "engine/base/process/termination_status.h"
#include "src/binding/converter.h"

namespace binding {

using ProcessExitStatus = base::TerminationStatus;

template <>
struct Converter<ProcessExitStatus> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, ProcessExitStatus status);
};

// The text of `status` (for the record in docs/api.md and for tests).
std::string_view ProcessExitStatusText(ProcessExitStatus status);

}  // namespace binding
