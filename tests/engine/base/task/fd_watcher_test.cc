#include "engine/base/task/fd_watcher.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace base {
namespace {

class FdWatcherTest : public testing::Test {
 protected:
  FdWatcherTest() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
    a_.reset(fds[0]);
    b_.reset(fds[1]);
  }

  SingleThreadTaskExecutor executor_;
  ScopedFD a_;
  ScopedFD b_;
};

TEST_F(FdWatcherTest, ReadableRunsOnTheWatchingThreadAndAgainWhileDataIsLeft) {
  int calls = 0;
  std::thread::id ran_on;
  RunLoop run_loop;
  std::unique_ptr<FdWatcher> watch;
  watch = FdWatcher::Watch(a_.get(), FdWatcher::Mode::kReadable, BindRepeating([&] {
                             ran_on = std::this_thread::get_id();
                             char byte;
                             // One byte per call: the watch comes back while bytes are left.
                             ASSERT_EQ(read(a_.get(), &byte, 1), 1);
                             if (++calls == 3) run_loop.Quit();
                           }));
  ASSERT_EQ(write(b_.get(), "xyz", 3), 3);
  EXPECT_EQ(calls, 0) << "never inline";
  run_loop.Run();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(FdWatcherTest, ReadAndWriteWatchesOnOneDescriptorAndHangUp) {
  bool writable = false;
  bool hung_up = false;
  RunLoop run_loop;
  auto write_watch = FdWatcher::Watch(a_.get(), FdWatcher::Mode::kWritable, BindRepeating([&] { writable = true; }));
  auto read_watch = FdWatcher::Watch(a_.get(), FdWatcher::Mode::kReadable, BindRepeating([&] {
                                       char byte;
                                       hung_up = read(a_.get(), &byte, 1) == 0;
                                       run_loop.Quit();
                                     }));
  // The writable callback keeps firing (nothing fills the buffer); stop it after the first run.
  while (!writable) RunLoop().RunUntilIdle();
  write_watch.reset();
  b_.reset();
  run_loop.Run();
  EXPECT_TRUE(hung_up);
}

TEST_F(FdWatcherTest, DestroyedWatchRunsNothingAlreadyPosted) {
  int calls = 0;
  auto watch = FdWatcher::Watch(a_.get(), FdWatcher::Mode::kReadable, BindRepeating([&] { ++calls; }));
  ASSERT_EQ(write(b_.get(), "x", 1), 1);
  // Give the epoll thread time to post; the callback then sits in this thread's queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  watch.reset();
  RunLoop().RunUntilIdle();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace base
