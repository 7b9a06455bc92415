#pragma once

// The trace category of the runtime's own slices (the event loop's runs, crash reporting's start).

#include "engine/base/trace_event/trace_log.h"

namespace runtime {

inline constexpr char kTraceCategory[] = "kestrane";

// Made on first use, kept for the life of the process.
inline const base::trace_event::TraceCategory* RuntimeTraceCategory() {
  static const base::trace_event::TraceCategory* const category =
      base::trace_event::TraceLog::GetInstance()->GetCategory(kTraceCategory);
  return category;
}

}  // namespace runtime
