/*
 * Checks that the main thread is told apart from a plain std::thread and from a named
 * base::Thread, that a forked child counts its only thread as main, and that the debug check dies
 * elsewhere.
 */
#include "engine/base/task/main_thread.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "engine/base/functional/bind.h"
#include "engine/base/task/thread.h"

namespace base {
namespace {

// The tests run on the test program's main thread.
TEST(MainThreadTest, OnlyTheThreadThatEnteredMainIsTheMainThread) {
  EXPECT_TRUE(IsOnMainThread());

  // Starts as the wrong answer, so the expectation fails if the thread never writes its own.
  bool on_main_in_std_thread = true;
  std::thread([&] { on_main_in_std_thread = IsOnMainThread(); }).join();
  EXPECT_FALSE(on_main_in_std_thread);

  Thread named("Named");
  named.Start();
  bool on_main_in_named_thread = true;
  std::promise<void> done;
  named.task_runner()->PostTask(BindOnce(
      [](bool* answer, std::promise<void>* done) {
        *answer = IsOnMainThread();
        done->set_value();
      },
      &on_main_in_named_thread, &done));
  done.get_future().wait();
  named.Stop();
  EXPECT_FALSE(on_main_in_named_thread);
}

TEST(MainThreadTest, AForkedChildRunsOnItsOwnMainThread) {
  bool answer_in_thread = false;
  std::thread([&] {
    const pid_t child = fork();
    // The child reports through its exit code, and _exit keeps it from running the parent's exit
    // handlers or the remaining tests.
    if (child == 0) _exit(IsOnMainThread() ? 0 : 1);
    int status = 0;
    answer_in_thread = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }).join();
  EXPECT_TRUE(answer_in_thread) << "the child forked from a worker thread runs on its main thread";
}

TEST(MainThreadDeathTest, TheCheckStopsCodeOffTheMainThreadWhereChecksAreOn) {
  // This style runs the death test in a freshly started process, which suits a statement that
  // creates threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (!logging::kDCheckIsOn) GTEST_SKIP() << "checks are compiled out of this build";
  EXPECT_DEATH(std::thread([] { DCHECK_ON_MAIN_THREAD(); }).join(), "used off the main thread");
}

}  // namespace
}  // namespace base
