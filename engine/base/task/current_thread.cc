#include "engine/base/task/current_thread.h"

#include <algorithm>
#include <vector>

#include "engine/base/logging.h"

namespace base {
namespace {

// Observers may add or remove observers while being notified, and a task may run nested tasks, so removal
// leaves a hole that only the outermost notification closes.
class TaskObserverList {
 public:
  void Add(TaskObserver* observer) {
    DCHECK(observer);
    DCHECK(std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        << "task observer added twice";
    observers_.push_back(observer);
  }

  void Remove(TaskObserver* observer) {
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    DCHECK(it != observers_.end()) << "removing a task observer that was not added";
    if (it == observers_.end()) return;
    if (notify_depth_ > 0) {
      *it = nullptr;
    } else {
      observers_.erase(it);
    }
  }

  template <typename Method>
  void Notify(Method method) {
    size_t count = observers_.size();  // observers added meanwhile wait for the next task
    ++notify_depth_;
    for (size_t i = 0; i < count; ++i) {
      if (TaskObserver* observer = observers_[i]) (observer->*method)();
    }
    if (--notify_depth_ == 0) std::erase(observers_, nullptr);
  }

 private:
  std::vector<TaskObserver*> observers_;
  int notify_depth_ = 0;
};

TaskObserverList& ObserversOfThisThread() {
  thread_local TaskObserverList observers;
  return observers;
}

}  // namespace

void CurrentThread::AddTaskObserver(TaskObserver* observer) { ObserversOfThisThread().Add(observer); }

void CurrentThread::RemoveTaskObserver(TaskObserver* observer) { ObserversOfThisThread().Remove(observer); }

void CurrentThread::RunTask(OnceClosure task) {
  TaskObserverList& observers = ObserversOfThisThread();
  observers.Notify(&TaskObserver::WillProcessTask);
  std::move(task).Run();
  observers.Notify(&TaskObserver::DidProcessTask);
}

}  // namespace base
