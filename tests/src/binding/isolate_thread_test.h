#pragma once

// BindingTest on a thread with a task loop, as the isolate's thread has in every process type: work that
// other threads send back to the isolate is posted here and runs in RunIsolateThreadTasks.

#include <memory>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {

class IsolateThreadTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    // First: promises and counted values remember the task runner of the thread they are made on.
    executor_ = std::make_unique<base::SingleThreadTaskExecutor>();
    BindingTest::SetUp();
  }

  void TearDown() override {
    // Tasks still queued for this thread may hold script handles; they run while the isolate still works.
    if (executor_) RunIsolateThreadTasks();
    BindingTest::TearDown();
    executor_.reset();
  }

  // Runs the tasks posted to the isolate's thread (this one) until none is ready.
  void RunIsolateThreadTasks() { base::RunLoop().RunUntilIdle(); }

 private:
  std::unique_ptr<base::SingleThreadTaskExecutor> executor_;
};

}  // namespace binding
