#pragma once

// Holds the isolate lock where native code can reach the isolate from more than one thread.
//
// In the main process the engine's threads may call into code that enters the isolate, so the lock is taken;
// in renderer and utility processes only the isolate's own thread uses it and the guard holds nothing.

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
