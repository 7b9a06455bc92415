/*
 * Remembers the constructing thread and its task runner, then runs closures directly on that
 * thread or posts them to it.
 */
#include "src/binding/owning_thread.h"

#include <utility>

namespace binding {

OwningThread::OwningThread() : thread_id_(std::this_thread::get_id()) {
  // Without a default runner, task_runner_ stays null, which RunOrPost tests before posting.
  if (base::SingleThreadTaskRunner::CurrentDefaultHandle::IsSet()) {
    task_runner_ = base::SingleThreadTaskRunner::CurrentDefaultHandle::Get();
  }
}

OwningThread::~OwningThread() = default;

bool OwningThread::RunOrPost(base::OnceClosure task) const {
  if (IsCurrent()) {
    std::move(task).Run();
    return true;
  }
  return task_runner_ && task_runner_->PostTask(std::move(task));
}

}  // namespace binding
