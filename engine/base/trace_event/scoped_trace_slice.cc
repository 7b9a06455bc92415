/*
 * The constructor settles whether the slice counts by keeping or nulling the category pointer; the
 * start time, the arguments and the final hand-over to the log all depend on that pointer.
 */
#include "engine/base/trace_event/scoped_trace_slice.h"

namespace base::trace_event {

ScopedTraceSlice::ScopedTraceSlice(const TraceCategory* category, std::string_view name)
    : category_(category->is_enabled() ? category : nullptr), name_(name) {
  if (category_) start_ = TimeTicks::Now();
}

ScopedTraceSlice::~ScopedTraceSlice() {
  if (!category_) return;
  TraceLog::GetInstance()->AddCompleteEvent(category_, name_, start_, TimeTicks::Now() - start_, std::move(args_));
}

void ScopedTraceSlice::AddArgument(std::string_view name, std::string_view value) {
  if (category_) args_.emplace_back(name, value);
}

}  // namespace base::trace_event
