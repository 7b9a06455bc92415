/*
 * Runs a task executor on a new thread, hands its runner back to the caller of Start through a
 * promise, and ends the loop by posting its quit closure.
 */
#include "engine/base/task/thread.h"

#include <pthread.h>

#include <future>

#include "engine/base/logging.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace base {

Thread::Thread(std::string name) : name_(std::move(name)) {}

Thread::~Thread() { Stop(); }

void Thread::Start() {
  CHECK(!IsRunning()) << "thread " << name_ << " started twice";
  std::promise<scoped_refptr<SingleThreadTaskRunner>> started;
  std::future<scoped_refptr<SingleThreadTaskRunner>> runner = started.get_future();
  thread_ = std::thread(&Thread::ThreadMain, this, &started);
  task_runner_ = runner.get();
}

void Thread::ThreadMain(std::promise<scoped_refptr<SingleThreadTaskRunner>>* started) {
  // The kernel keeps 15 characters of a thread's name.
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  SingleThreadTaskExecutor executor;
  RunLoop run_loop;
  // Set before the promise is fulfilled, so that once Start returns, Stop can read quit_ without a
  // lock.
  quit_ = run_loop.QuitClosure();
  started->set_value(executor.task_runner());
  run_loop.Run();
}

void Thread::Stop() {
  if (!IsRunning()) return;
  CHECK(thread_.get_id() != std::this_thread::get_id()) << "thread " << name_ << " cannot stop itself";
  // Posted rather than run here, so that the quit waits its turn behind tasks already due.
  task_runner_->PostTask(quit_);
  thread_.join();
  task_runner_ = nullptr;
  quit_.Reset();
}

}  // namespace base
