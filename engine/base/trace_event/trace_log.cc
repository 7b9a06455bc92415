/*
 * Keeps the categories, the recording's state and the event buffer behind one mutex, and mirrors
 * the state into a flag per category that slices read without locking. Starting, stopping and the
 * first use of a category recompute flags. A finished slice comes in through AddCompleteEvent, and
 * its event stays buffered until it is taken, displaced or cleared by the next start.
 */
#include "engine/base/trace_event/trace_log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/logging.h"
#include "engine/base/process/process.h"

namespace base::trace_event {

// static
TraceLog* TraceLog::GetInstance() {
  static NoDestructor<TraceLog> log;
  return log.get();
}

TraceLog::TraceLog() = default;
TraceLog::~TraceLog() = default;

const TraceCategory* TraceLog::GetCategory(std::string_view name) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = categories_.find(name);
  if (found != categories_.end()) return found->second.get();
  auto category = std::make_unique<TraceCategory>(name);
  // A category first asked for during a recording must pick up its state here, as SetEnabled has
  // already gone through the map.
  UpdateCategoryFlag(category.get());
  return categories_.emplace(std::string(name), std::move(category)).first->second.get();
}

std::set<std::string> TraceLog::GetKnownCategories() {
  std::lock_guard<std::mutex> hold(lock_);
  std::set<std::string> names;
  for (const auto& [name, category] : categories_) names.insert(name);
  return names;
}

bool TraceLog::SetEnabled(const TraceConfig& config) {
  std::lock_guard<std::mutex> hold(lock_);
  if (enabled_) return false;
  enabled_ = true;
  config_ = config;
  events_.clear();
  // The flags are derived from `enabled_` and `config_`, so both have to be set before this loop.
  for (auto& [name, category] : categories_) UpdateCategoryFlag(category.get());
  return true;
}

void TraceLog::SetDisabled() {
  std::lock_guard<std::mutex> hold(lock_);
  enabled_ = false;
  for (auto& [name, category] : categories_) UpdateCategoryFlag(category.get());
}

bool TraceLog::IsEnabled() {
  std::lock_guard<std::mutex> hold(lock_);
  return enabled_;
}

void TraceLog::AddCompleteEvent(const TraceCategory* category, std::string_view name, TimeTicks start,
                                TimeDelta duration, TraceArguments args) {
  std::lock_guard<std::mutex> hold(lock_);
  // The flag may have gone off since the slice began.
  if (!category->is_enabled()) return;
  if (events_.size() >= capacity_) {
    if (config_.record_mode() == RecordMode::kUntilFull) return;
    // Room is made for exactly one event: with a capacity of 3 holding a, b, c, adding d leaves b,
    // c, d.
    events_.pop_front();
  }
  // The thread id is that of the caller, so a slice is credited to the thread that ends it.
  events_.push_back(TraceEvent{category->name(), std::string(name), start.since_origin().InMicroseconds(),
                               duration.InMicroseconds(), GetCurrentProcId(), CurrentTraceThreadId(), std::move(args)});
}

std::vector<TraceEvent> TraceLog::TakeEvents() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<TraceEvent> events(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
  events_.clear();
  return events;
}

TraceBufferUsage TraceLog::GetBufferUsage() {
  std::lock_guard<std::mutex> hold(lock_);
  return TraceBufferUsage{static_cast<float>(events_.size()) / static_cast<float>(capacity_), events_.size()};
}

void TraceLog::SetBufferCapacityForTesting(size_t capacity) {
  // Zero would make GetBufferUsage divide by zero and let a continuous recording pop from an empty
  // deque.
  CHECK_GT(capacity, 0u) << "a trace buffer holds at least one event";
  std::lock_guard<std::mutex> hold(lock_);
  capacity_ = capacity;
}

// Call with `lock_` held, since it reads `enabled_` and `config_`. Relaxed order is enough because
// the flag publishes no other data; what gets buffered is decided under the lock.
void TraceLog::UpdateCategoryFlag(TraceCategory* category) {
  category->enabled_.store(enabled_ && config_.IsCategoryEnabled(category->name()), std::memory_order_relaxed);
}

int64_t CurrentTraceThreadId() { return static_cast<int64_t>(syscall(SYS_gettid)); }

}  // namespace base::trace_event
