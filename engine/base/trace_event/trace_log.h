#pragma once

// The process's trace recorder: named categories, each on or off for the recording that runs, and a buffer of
// complete events (a slice with its start and duration in microseconds, the process and thread, and
// arguments). Code marks its slices with ScopedTraceSlice (trace_event.h); a category costs a load of one
// flag while nothing records it.
//
//   TraceLog* log = TraceLog::GetInstance();
//   log->SetEnabled(TraceConfig("kestrane,-noisy", ""));
//   ... slices are recorded ...
//   log->SetDisabled();
//   std::vector<TraceEvent> events = log->TakeEvents();
//
// Categories are made on first use and kept for the life of the process, so that pointers to them stay valid;
// every category ever asked for is known (GetKnownCategories). Every member may be called from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/time.h"
#include "engine/base/trace_event/trace_config.h"

namespace base::trace_event {

class TraceCategory {
 public:
  explicit TraceCategory(std::string_view name) : name_(name) {}
  TraceCategory(const TraceCategory&) = delete;
  TraceCategory& operator=(const TraceCategory&) = delete;

  const std::string& name() const { return name_; }
  bool is_enabled() const { return enabled_.load(std::memory_order_relaxed); }

 private:
  friend class TraceLog;

  const std::string name_;
  std::atomic<bool> enabled_{false};
};

using TraceArguments = std::vector<std::pair<std::string, std::string>>;

// One complete event ("X" in the trace-event format).
struct TraceEvent {
  std::string category;
  std::string name;
  // Microseconds on the monotonic clock.
  int64_t timestamp_us = 0;
  int64_t duration_us = 0;
  int64_t process_id = 0;
  int64_t thread_id = 0;
  TraceArguments args;
};

struct TraceBufferUsage {
  // Events held over the buffer's capacity, 0 to 1.
  float fullness = 0;
  size_t approximate_event_count = 0;
};

class TraceLog {
 public:
  // Events the buffer holds.
  static constexpr size_t kDefaultBufferCapacity = 1 << 16;

  static TraceLog* GetInstance();

  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // The category of that name, made on first use. Never null; valid for the life of the process.
  const TraceCategory* GetCategory(std::string_view name);
  std::set<std::string> GetKnownCategories();

  // Starts a recording with an empty buffer. False, with nothing changed, while one runs.
  bool SetEnabled(const TraceConfig& config);
  // Ends the recording; the events stay until taken. Nothing when none runs.
  void SetDisabled();
  bool IsEnabled();

  // Recorded only while the category is on.
  void AddCompleteEvent(const TraceCategory* category, std::string_view name, TimeTicks start, TimeDelta duration,
                        TraceArguments args);
  // The events in the order they were added, leaving the buffer empty.
  std::vector<TraceEvent> TakeEvents();
  TraceBufferUsage GetBufferUsage();

  // A smaller buffer, for tests of a full one.
  void SetBufferCapacityForTesting(size_t capacity);

 private:
  friend class NoDestructor<TraceLog>;

  TraceLog();
  ~TraceLog();

  void UpdateCategoryFlag(TraceCategory* category);

  std::mutex lock_;
  std::map<std::string, std::unique_ptr<TraceCategory>, std::less<>> categories_;
  bool enabled_ = false;
  TraceConfig config_;
  size_t capacity_ = kDefaultBufferCapacity;
  std::deque<TraceEvent> events_;
};

// The thread's id as the system counts it (the trace's "tid").
int64_t CurrentTraceThreadId();

}  // namespace base::trace_event
