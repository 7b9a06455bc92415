#include "engine/base/task/fd_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>
#include <tuple>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/task/wait_source.h"

namespace base {
namespace {

std::pair<ScopedFD, ScopedFD> SocketPair() {
  int fds[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
  return {ScopedFD(fds[0]), ScopedFD(fds[1])};
}

class FdWatcherTest : public testing::Test {
 protected:
  FdWatcherTest() { std::tie(a_, b_) = SocketPair(); }

  SingleThreadTaskExecutor executor_;
  ScopedFD a_;
  ScopedFD b_;
};

// The data comes before the loop runs (its first look finds it) or while the loop blocks in its wait (only the
// descriptor can end that wait).
TEST_F(FdWatcherTest, ReadableRunsOnTheWatchingThreadAndAgainWhileDataIsLeft) {
  for (const bool while_waiting : {false, true}) {
    SCOPED_TRACE(while_waiting ? "written while the loop waits" : "written before the loop runs");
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
    std::thread writer;
    if (while_waiting) {
      writer = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(write(b_.get(), "xyz", 3), 3);
      });
    } else {
      ASSERT_EQ(write(b_.get(), "xyz", 3), 3);
      EXPECT_EQ(calls, 0) << "never inline";
    }
    run_loop.Run();
    if (writer.joinable()) writer.join();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
  }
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

TEST_F(FdWatcherTest, AWatchDestroyedByAnEarlierCallbackRunsNothingAlreadyPosted) {
  auto [c, d] = SocketPair();
  int first_calls = 0;
  int second_calls = 0;
  std::unique_ptr<FdWatcher> second;
  // Whichever callback runs first destroys the other watch, whose callback may already be queued.
  auto first = FdWatcher::Watch(a_.get(), FdWatcher::Mode::kReadable, BindRepeating([&] {
                                  ++first_calls;
                                  second.reset();
                                }));
  second = FdWatcher::Watch(c.get(), FdWatcher::Mode::kReadable, BindRepeating([&] {
                              ++second_calls;
                              first.reset();
                            }));
  ASSERT_EQ(write(b_.get(), "x", 1), 1);
  ASSERT_EQ(write(d.get(), "x", 1), 1);
  RunLoop().RunUntilIdle();
  EXPECT_EQ(first_calls + second_calls, 1);
}

TEST_F(FdWatcherTest, ALoopThatNeverRunsDryStillHearsItsDescriptors) {
  RunLoop run_loop;
  int busy_tasks = 0;
  int busy_tasks_when_heard = -1;
  auto watch = FdWatcher::Watch(a_.get(), FdWatcher::Mode::kReadable, BindRepeating([&] {
                                  busy_tasks_when_heard = busy_tasks;
                                  run_loop.Quit();
                                }));
  ASSERT_EQ(write(b_.get(), "x", 1), 1);
  // Each task posts the next, so the queue is never empty; the chain ends on its own after 10,000 tasks.
  RepeatingClosure busy;
  busy = BindRepeating([&] {
    if (++busy_tasks < 10'000) SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(busy);
  });
  SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(busy);
  run_loop.Run();
  EXPECT_GE(busy_tasks_when_heard, 0);
  EXPECT_LT(busy_tasks_when_heard, 100) << "the readiness waited for the queue to run dry";
}

// A source whose run spins a nested loop until a watched descriptor is heard: the nested loop waits without
// the source (which never runs inside itself) but must still wait on the watches.
class NestingSource : public WaitSource {
 public:
  NestingSource() { EXPECT_EQ(pipe2(ends_, O_CLOEXEC), 0); }
  ~NestingSource() override {
    close(ends_[0]);
    close(ends_[1]);
  }
  void MakeReady() { ASSERT_EQ(write(ends_[1], "x", 1), 1); }
  int descriptor() const override { return ends_[0]; }
  int NextTimeoutMs() override { return -1; }
  void Run() override {
    char byte;
    EXPECT_EQ(read(ends_[0], &byte, 1), 1);
    RunLoop nested(RunLoop::Type::kNestableTasksAllowed);
    quit_nested = nested.QuitClosure();
    nested.Run();
    ran = true;
  }

  RepeatingClosure quit_nested;
  bool ran = false;

 private:
  int ends_[2];
};

TEST_F(FdWatcherTest, ALoopNestedInTheWaitSourceStillHearsItsDescriptors) {
  NestingSource source;
  ASSERT_TRUE(RunLoop::SetWaitSourceForCurrentThread(&source));
  RunLoop run_loop;
  auto watch = FdWatcher::Watch(a_.get(), FdWatcher::Mode::kReadable, BindRepeating([&] {
                                  char byte;
                                  ASSERT_EQ(read(a_.get(), &byte, 1), 1);
                                  source.quit_nested.Run();
                                  run_loop.Quit();
                                }));
  source.MakeReady();
  // Written while the nested loop blocks.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(write(b_.get(), "x", 1), 1);
  });
  run_loop.Run();
  writer.join();
  RunLoop::SetWaitSourceForCurrentThread(nullptr);
  EXPECT_TRUE(source.ran);
}

TEST(FdWatcherLifetimeTest, AWatchMayOutliveTheLoopThatWatchedIt) {
  auto [a, b] = SocketPair();
  auto executor = std::make_unique<SingleThreadTaskExecutor>();
  int calls = 0;
  auto watch = FdWatcher::Watch(a.get(), FdWatcher::Mode::kReadable, BindRepeating([&] { ++calls; }));
  ASSERT_EQ(write(b.get(), "x", 1), 1);
  executor.reset();
  watch.reset();
  EXPECT_EQ(calls, 0);
}

// A sequence of the thread pool has no loop of its own to wait in: the process-wide thread watches for it.
TEST(FdWatcherPoolTest, AThreadPoolSequenceIsWatchedForToo) {
  ThreadPoolInstance::Create("Test");
  ThreadPoolInstance::Get()->Start({2});
  ScopedFD a;
  ScopedFD b;
  std::tie(a, b) = SocketPair();
  scoped_refptr<SequencedTaskRunner> sequence = ThreadPool::CreateSequencedTaskRunner({});
  std::unique_ptr<FdWatcher> watch;
  std::promise<bool> heard_on_sequence;
  auto on_sequence = [&](auto work) {
    std::promise<void> done;
    sequence->PostTask(BindOnce(
        [](decltype(work)* work, std::promise<void>* done) {
          (*work)();
          done->set_value();
        },
        &work, &done));
    done.get_future().wait();
  };
  on_sequence([&] {
    watch = FdWatcher::Watch(a.get(), FdWatcher::Mode::kReadable, BindRepeating([&] {
                               char byte;
                               ASSERT_EQ(read(a.get(), &byte, 1), 1);
                               heard_on_sequence.set_value(sequence->RunsTasksInCurrentSequence());
                             }));
  });
  ASSERT_EQ(write(b.get(), "x", 1), 1);
  EXPECT_TRUE(heard_on_sequence.get_future().get());
  on_sequence([&] { watch.reset(); });
  ThreadPoolInstance::Destroy();
}

}  // namespace
}  // namespace base
