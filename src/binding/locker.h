#pragma once

// Holds the isolate lock where native code can reach the isolate from more than one thread.
//
// Where the process's policy says other threads may reach the isolate (the main process, whose engine threads
// may call into code that enters it; see process_policy.h) the lock is taken; elsewhere (renderer and utility
// processes) only the isolate's own thread uses it and the guard holds nothing.

#include <v8.h>

#include <optional>

namespace binding {

class Locker {
 public:
  explicit Locker(v8::Isolate* isolate);
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;
  ~Locker();

  // True when this guard holds the engine's isolate lock.
  bool IsLocked() const { return locker_.has_value(); }

 private:
  std::optional<v8::Locker> locker_;
};

}  // namespace binding
