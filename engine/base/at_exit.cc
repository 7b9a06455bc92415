#include "engine/base/at_exit.h"

#include <atomic>
#include <utility>

#include "engine/base/logging.h"

namespace base {

namespace {

// The current manager. Creation and destruction happen at start-up, shut-down and test edges; registration may
// come from any thread, so the pointer is atomic.
std::atomic<AtExitManager*> g_current_manager{nullptr};

}  // namespace

AtExitManager::AtExitManager() : AtExitManager(false) {}

AtExitManager::AtExitManager(bool shadow) : shadowed_(g_current_manager.load()) {
  CHECK(shadow || !shadowed_) << "a process has one AtExitManager; tests use ShadowingAtExitManager";
  g_current_manager.store(this);
}

AtExitManager::~AtExitManager() {
  CHECK_EQ(g_current_manager.load(), this) << "AtExitManagers die in the reverse order of their creation";
  RunAll();
  g_current_manager.store(shadowed_);
}

AtExitManager& AtExitManager::Current() {
  AtExitManager* manager = g_current_manager.load();
  CHECK(manager) << "at-exit work registered without an AtExitManager";
  return *manager;
}

void AtExitManager::RegisterCallback(AtExitCallbackType func, void* param) {
  CHECK(func);
  Current().Add(Work{func, param, OnceClosure()});
}

void AtExitManager::RegisterTask(OnceClosure task) {
  CHECK(task);
  Current().Add(Work{nullptr, nullptr, std::move(task)});
}

void AtExitManager::ProcessCallbacksNow() { Current().RunAll(); }

void AtExitManager::Add(Work work) {
  std::lock_guard<std::mutex> hold(lock_);
  stack_.push_back(std::move(work));
}

void AtExitManager::RunAll() {
  // One item at a time and without the lock, so that running work can register more, which then runs next.
  while (true) {
    Work work;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (stack_.empty()) return;
      work = std::move(stack_.back());
      stack_.pop_back();
    }
    if (work.func) {
      work.func(work.param);
    } else {
      std::move(work.task).Run();
    }
  }
}

ShadowingAtExitManager::ShadowingAtExitManager() : AtExitManager(true) {}

}  // namespace base
