#pragma once

// The main process's utility-process objects by the process id of their child, each entered when its launch
// is reported and removed when its end is handled. It does not own them. A launch reported under an id that
// is still entered (the system reused it before the earlier end was handled) replaces the earlier entry, whose
// object then only hears of its end through its own pipe and observer.
//
// Main thread only.

#include <map>

#include "engine/base/process/process.h"

namespace api {
class UtilityProcess;
}

namespace browser {

class UtilityProcessRegistry {
 public:
  void Add(base::ProcessId pid, api::UtilityProcess* process) { processes_[pid] = process; }
  // Removes the entry only when it is `process`'s.
  void Remove(base::ProcessId pid, const api::UtilityProcess* process) {
    auto it = processes_.find(pid);
    if (it != processes_.end() && it->second == process) processes_.erase(it);
  }
  api::UtilityProcess* Find(base::ProcessId pid) const {
    auto it = processes_.find(pid);
    return it == processes_.end() ? nullptr : it->second;
  }

 private:
  std::map<base::ProcessId, api::UtilityProcess*> processes_;
};

}  // namespace browser
