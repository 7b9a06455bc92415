#pragma once

// The process-wide list of clean-up work that runs when the process shuts down in order.
//
//   int main() {
//     base::AtExitManager exit_manager;   // the process's one manager, before anything registers
//     ...
//   }                                     // its destructor runs the registered work
//
//   base::AtExitManager::RegisterCallback(&DestroyTable, table);
//   base::AtExitManager::RegisterTask(base::BindOnce(&Registry::Shutdown, registry));
//
// Work runs newest first, so something registered after what it depends on is cleaned up before it. Work that
// a running callback registers runs too, next. Registering while no manager exists is a CHECK: the work would
// silently never run.
//
// Tests create a ShadowingAtExitManager to collect the work of one test and run it at the test's end, without
// touching the work registered before.
//
// Thread-safe: work may be registered from any thread. It runs on the thread that calls ProcessCallbacksNow or
// destroys the manager.

#include <mutex>
#include <vector>

#include "engine/base/functional/callback.h"

namespace base {

class AtExitManager {
 public:
  using AtExitCallbackType = void (*)(void*);

  // CHECKs that no other manager exists.
  AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;
  // Runs the remaining work, then the manager it shadowed (if any) is current again. Managers die in the
  // reverse order of their creation.
  ~AtExitManager();

  // Add work to the current manager.
  static void RegisterCallback(AtExitCallbackType func, void* param);
  static void RegisterTask(OnceClosure task);

  // Runs the current manager's work now, newest first; the manager stays usable.
  static void ProcessCallbacksNow();

 protected:
  // For ShadowingAtExitManager: becomes the current manager in front of the existing one.
  explicit AtExitManager(bool shadow);

 private:
  struct Work {
    AtExitCallbackType func = nullptr;
    void* param = nullptr;
    OnceClosure task;
  };

  static AtExitManager& Current();
  void Add(Work work);
  void RunAll();

  std::mutex lock_;
  std::vector<Work> stack_;  // guarded by lock_; newest at the back
  AtExitManager* const shadowed_;
};

// A manager for tests that hides the current one until it is destroyed.
class ShadowingAtExitManager : public AtExitManager {
 public:
  ShadowingAtExitManager();
};

}  // namespace base
