/*
 * Hands out source ids and passes each event to the registered observers, all under one mutex.
 * Once RemoveObserver has returned, the log makes no further call to that observer.
 */
#include "engine/net/net_log/net_log.h"

#include <algorithm>
#include <utility>

#include "engine/base/time.h"

namespace net {

void NetLog::AddObserver(Observer* observer) {
  std::lock_guard<std::mutex> hold(lock_);
  observers_.push_back(observer);
}

void NetLog::RemoveObserver(Observer* observer) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase(observers_, observer);
}

bool NetLog::HasObservers() const {
  std::lock_guard<std::mutex> hold(lock_);
  return !observers_.empty();
}

uint32_t NetLog::NextSourceId() {
  std::lock_guard<std::mutex> hold(lock_);
  return next_source_id_++;
}

void NetLog::AddEvent(NetLogEventType type, uint32_t source_id, NetLogPhase phase, nlohmann::json params) {
  const NetLogEntry entry{type, source_id, phase, (base::TimeTicks::Now() - base::TimeTicks()).InMilliseconds(),
                          std::move(params)};
  std::lock_guard<std::mutex> hold(lock_);
  // The mutex is not recursive, so an observer that calls back into this log from here would
  // deadlock.
  for (Observer* observer : observers_) observer->OnNetLogEntry(entry);
}

}  // namespace net
