/*
 * Checks that work posted to another thread comes back to the posting thread as a reply, and that
 * current-default runner handles nest. The fixture pairs an executor for the test's own thread
 * with a started worker. A round-trip test posts to the worker, blocks in a RunLoop and is let go
 * by a quit closure that the reply runs. Locals written through raw pointers are read only after
 * the loop returns, so they need no lock.
 */
#include "engine/base/task/task_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"

namespace {

class PostTaskAndReplyTest : public ::testing::Test {
 protected:
  void SetUp() override { worker_.Start(); }

  // Members are destroyed in reverse order, so the worker goes before the executor that its
  // replies come back to.
  base::SingleThreadTaskExecutor executor_;
  base::Thread worker_{"ReplyWorker"};
};

TEST_F(PostTaskAndReplyTest, TaskRunsOnTheTargetAndTheReplyOnThePostingThread) {
  std::thread::id task_thread;
  std::thread::id reply_thread;
  bool task_ran_first = false;
  base::RunLoop run_loop;
  worker_.task_runner()->PostTaskAndReply(
      base::BindOnce([](std::thread::id* where) { *where = std::this_thread::get_id(); }, &task_thread),
      base::BindOnce(
          [](std::thread::id* where, std::thread::id* task_thread, bool* task_ran_first, base::OnceClosure quit) {
            *where = std::this_thread::get_id();
            *task_ran_first = *task_thread != std::thread::id();
            std::move(quit).Run();
          },
          &reply_thread, &task_thread, &task_ran_first, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_NE(task_thread, std::this_thread::get_id());
  EXPECT_EQ(reply_thread, std::this_thread::get_id());
  // A default-constructed id names no thread, so the reply saw something else only if the task had
  // already stored its own id.
  EXPECT_TRUE(task_ran_first);
}

TEST_F(PostTaskAndReplyTest, ResultIsMovedIntoTheReply) {
  std::unique_ptr<std::string> received;
  base::RunLoop run_loop;
  // The task's return value becomes the reply's last parameter, after the two bound ones.
  // unique_ptr cannot be copied, so this compiles only if the result is moved all the way.
  worker_.task_runner()->PostTaskAndReplyWithResult(
      base::BindOnce([] { return std::make_unique<std::string>("made on the worker"); }),
      base::BindOnce(
          [](std::unique_ptr<std::string>* out, base::OnceClosure quit, std::unique_ptr<std::string> result) {
            *out = std::move(result);
            std::move(quit).Run();
          },
          &received, run_loop.QuitClosure()));
  run_loop.Run();
  ASSERT_TRUE(received);
  EXPECT_EQ(*received, "made on the worker");
}

TEST_F(PostTaskAndReplyTest, PostingToAStoppedRunnerFailsAndRunsNothing) {
  scoped_refptr<base::SingleThreadTaskRunner> runner = worker_.task_runner();
  worker_.Stop();
  bool ran = false;
  EXPECT_FALSE(runner->PostTaskAndReply(base::BindOnce([](bool* ran) { *ran = true; }, &ran),
                                        base::BindOnce([](bool* ran) { *ran = true; }, &ran)));
  // Gives a reply that was posted by mistake its chance to run here. Task and reply set the same
  // flag, so either one would show.
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(ran);
}

TEST(CurrentDefaultHandleTest, HandlesNestAndRestoreTheOneTheyReplaced) {
  EXPECT_FALSE(base::SingleThreadTaskRunner::CurrentDefaultHandle::IsSet());
  EXPECT_FALSE(base::SequencedTaskRunner::CurrentDefaultHandle::IsSet());
  base::SingleThreadTaskExecutor executor;
  {
    base::Thread other("OtherRunner");
    other.Start();
    // This one handle replaces both defaults, the single-thread and the sequenced one. Being
    // declared after the thread, it is destroyed first and restores the executor's runner before
    // the thread goes away.
    base::SingleThreadTaskRunner::CurrentDefaultHandle override_handle(other.task_runner());
    EXPECT_EQ(base::SingleThreadTaskRunner::CurrentDefaultHandle::Get(), other.task_runner());
    EXPECT_EQ(base::SequencedTaskRunner::CurrentDefaultHandle::Get(), other.task_runner());
  }
  EXPECT_EQ(base::SingleThreadTaskRunner::CurrentDefaultHandle::Get(), executor.task_runner());
}

TEST(CurrentDefaultHandleTest, GetWithoutAHandleStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(base::SingleThreadTaskRunner::CurrentDefaultHandle::Get(), "no default single-thread task runner");
}

}  // namespace
