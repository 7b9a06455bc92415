#pragma once

// Marks the scope it lives in as one complete event of its category, recorded when the scope ends if the
// category was on when it began:
//
//   void EventLoop::RunOnce() {
//     static const base::trace_event::TraceCategory* category =
//         base::trace_event::TraceLog::GetInstance()->GetCategory("kestrane");
//     base::trace_event::ScopedTraceSlice slice(category, "EventLoop::RunOnce");
//     ...
//
// `name` must outlive the slice (a literal, as a rule).

#include <string>
#include <string_view>

#include "engine/base/time.h"
#include "engine/base/trace_event/trace_log.h"

namespace base::trace_event {

class ScopedTraceSlice {
 public:
  ScopedTraceSlice(const TraceCategory* category, std::string_view name);
  ScopedTraceSlice(const ScopedTraceSlice&) = delete;
  ScopedTraceSlice& operator=(const ScopedTraceSlice&) = delete;
  ~ScopedTraceSlice();

  // An argument of the event; nothing while the category is off.
  void AddArgument(std::string_view name, std::string_view value);

 private:
  // Null while the category is off.
  const TraceCategory* const category_;
  const std::string_view name_;
  TimeTicks start_;
  TraceArguments args_;
};

}  // namespace base::trace_event
