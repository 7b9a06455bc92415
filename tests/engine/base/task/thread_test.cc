/*
 * Follows a named thread from before Start to after Stop. The first test carries what a task saw
 * back through a promise, whose future blocks until the task has run. The second relies on Stop as
 * the barrier: when it returns, the worker no longer touches the vector, so it is read without a
 * lock.
 */
#include "engine/base/task/thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"

namespace {

TEST(ThreadTest, RunsTasksOnItsOwnNamedThread) {
  base::Thread thread("NamedWorkerThread");
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.task_runner(), nullptr);
  thread.Start();
  ASSERT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.task_runner()->BelongsToCurrentThread());

  std::promise<std::pair<bool, std::string>> seen;
  thread.task_runner()->PostTask(base::BindOnce(
      [](base::Thread* thread, std::promise<std::pair<bool, std::string>>* seen) {
        // Linux limits a thread name to 16 bytes with the terminator, so the 17 letters given
        // above lose their last two.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen->set_value({thread->task_runner()->BelongsToCurrentThread(), name});
      },
      &thread, &seen));
  auto [belongs, name] = seen.get_future().get();
  EXPECT_TRUE(belongs);
  EXPECT_EQ(name, "NamedWorkerThre");  // the kernel keeps 15 characters
}

TEST(ThreadTest, StopRunsWhatWasPostedBeforeAndDropsWhatIsNotDue) {
  std::vector<int> ran;
  // Owned by the delayed task alone after the move below, so its expiry shows that Stop destroyed
  // the task.
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  base::Thread thread("StopWorker");
  thread.Start();
  scoped_refptr<base::SingleThreadTaskRunner> runner = thread.task_runner();
  for (int i = 0; i < 100; ++i)
    runner->PostTask(base::BindOnce([](std::vector<int>* ran, int i) { ran->push_back(i); }, &ran, i));
  runner->PostDelayedTask(
      base::BindOnce([](std::shared_ptr<int>, std::vector<int>* ran) { ran->push_back(-1); }, std::move(alive), &ran),
      base::TimeDelta::FromHours(1));
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  // A run of the delayed task would make this 101; the exact size also guards the indexing below.
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(runner->PostTask(base::BindOnce([] {})));
  thread.Stop();  // a second Stop does nothing
}

}  // namespace
