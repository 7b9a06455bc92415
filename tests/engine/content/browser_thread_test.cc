/*
 * Checks which browser thread the code believes it is on, and that DCHECK_CURRENTLY_ON stops code
 * on the wrong one. The test's own thread plays UI and a real base::Thread plays IO. The
 * registration is static and shared by the whole process, so the fixture sets it before each test
 * and clears it afterwards.
 */
#include "engine/content/browser/browser_thread.h"

#include <gtest/gtest.h>

#include <future>

#include "engine/base/functional/bind.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"

namespace content {
namespace {

class BrowserThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The IO thread is running when a death test starts. This style runs the test binary anew for
    // the dying statement instead of continuing in a bare fork of a process with several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    io_.Start();
    BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, executor_.task_runner());
    BrowserThread::SetTaskRunnerForThread(BrowserThread::IO, io_.task_runner());
  }
  void TearDown() override {
    // Both names are cleared before the thread stops, so neither refers to a thread that has
    // ended.
    BrowserThread::SetTaskRunnerForThread(BrowserThread::IO, nullptr);
    BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, nullptr);
    io_.Stop();
  }

  // Whether the named threads are current on the IO thread.
  std::pair<bool, bool> AskOnIo() {
    std::promise<std::pair<bool, bool>> answer;
    io_.task_runner()->PostTask(base::BindOnce(
        [](std::promise<std::pair<bool, bool>>* answer) {
          answer->set_value(
              {BrowserThread::CurrentlyOn(BrowserThread::UI), BrowserThread::CurrentlyOn(BrowserThread::IO)});
        },
        &answer));
    // Blocks until the IO thread has answered, which keeps the local promise alive while the task
    // uses its address.
    return answer.get_future().get();
  }

  base::SingleThreadTaskExecutor executor_;
  base::Thread io_{"IO"};
};

TEST_F(BrowserThreadTest, EachThreadIsCurrentOnlyOnItself) {
  EXPECT_TRUE(BrowserThread::CurrentlyOn(BrowserThread::UI));
  EXPECT_FALSE(BrowserThread::CurrentlyOn(BrowserThread::IO));
  EXPECT_EQ(std::make_pair(false, true), AskOnIo());

  BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, nullptr);
  EXPECT_FALSE(BrowserThread::CurrentlyOn(BrowserThread::UI)) << "a thread that is not set up is current nowhere";
}

TEST_F(BrowserThreadTest, TheCheckStopsCodeOnAnotherThreadAndNamesTheThreadItNeeds) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  // Without the checks nothing would die, and EXPECT_DEATH would fail.
  if (!logging::kDCheckIsOn) GTEST_SKIP() << "checks are compiled out of this build";
  EXPECT_DEATH(DCHECK_CURRENTLY_ON(BrowserThread::IO), "must run on the IO thread");
  BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, nullptr);
  EXPECT_DEATH(DCHECK_CURRENTLY_ON(BrowserThread::UI), "must run on the UI thread");
}

}  // namespace
}  // namespace content
