/*
 * Maps each named thread to its task runner in one process-wide table that is guarded by a mutex.
 * Setting a runner makes the thread known and setting null forgets it; the other queries build on
 * GetTaskRunnerForThread, so they share its lock and range check.
 */
#include "engine/content/browser/browser_thread.h"

#include <mutex>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"

namespace content {

namespace {

struct Registry {
  std::mutex mutex;
  scoped_refptr<base::SingleThreadTaskRunner> runners[BrowserThread::ID_COUNT];
};

Registry& GetRegistry() {
  static base::NoDestructor<Registry> registry;
  return *registry;
}

}  // namespace

scoped_refptr<base::SingleThreadTaskRunner> BrowserThread::GetTaskRunnerForThread(ID identifier) {
  CHECK(identifier >= 0 && identifier < ID_COUNT);
  Registry& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  // The returned reference is taken before the lock is released, so a concurrent replacement
  // cannot free the runner under the caller.
  return registry.runners[identifier];
}

bool BrowserThread::CurrentlyOn(ID identifier) {
  scoped_refptr<base::SingleThreadTaskRunner> runner = GetTaskRunnerForThread(identifier);
  // A thread that is not set up has a null runner, which gives false for every caller.
  return runner && runner->BelongsToCurrentThread();
}

const char* BrowserThread::GetThreadName(ID identifier) {
  // Indexed by ID, so the names must keep the enum's order.
  static constexpr const char* kNames[ID_COUNT] = {"UI", "IO"};
  CHECK(identifier >= 0 && identifier < ID_COUNT);
  return kNames[identifier];
}

bool BrowserThread::IsThreadInitialized(ID identifier) { return GetTaskRunnerForThread(identifier) != nullptr; }

void BrowserThread::SetTaskRunnerForThread(ID identifier, scoped_refptr<base::SingleThreadTaskRunner> runner) {
  CHECK(identifier >= 0 && identifier < ID_COUNT);
  Registry& registry = GetRegistry();
  scoped_refptr<base::SingleThreadTaskRunner> previous;
  {
    std::lock_guard lock(registry.mutex);
    previous = std::move(registry.runners[identifier]);
    registry.runners[identifier] = std::move(runner);
  }
  // `previous` is released outside the lock: the last reference may run the runner's destructor.
}

}  // namespace content
