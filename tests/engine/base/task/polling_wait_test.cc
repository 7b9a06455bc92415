// The task loop's poll before it blocks on its descriptors: what reaches the loop during a poll is found by the
// poll, a peer that goes quiet makes the loop block, and delayed tasks keep their order and their due time. The
// bounds are set so that no outcome depends on how fast the machine is: the exchange never ends by a slow
// answer, and polls that must find something may last an hour.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/fd_watcher.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace base {
namespace {

constexpr TimeDelta kHour = TimeDelta::FromHours(1);

class PollingWaitTest : public testing::Test {
 protected:
  PollingWaitTest() {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    read_end_ = ScopedFD(ends[0]);
    write_end_ = ScopedFD(ends[1]);
  }

  // Watches the pipe; `on_byte` runs after each byte read. The loop then waits on its descriptors.
  void WatchPipe(std::function<void()> on_byte) {
    on_byte_ = std::move(on_byte);
    watch_ = FdWatcher::Watch(read_end_.get(), FdWatcher::Mode::kReadable, BindRepeating([this] {
                                char byte;
                                while (read(read_end_.get(), &byte, 1) == 1) on_byte_();
                              }));
  }
  void WriteByte() { ASSERT_EQ(write(write_end_.get(), "x", 1), 1); }

  // `on_poll` runs whenever a wait begins to poll; its argument counts the polls from 1.
  void SetPolling(TimeDelta poll_bound, std::function<void(int)> on_poll) {
    on_poll_ = std::move(on_poll);
    executor_.SetWaitPollingForTesting(poll_bound, kHour, BindRepeating([this] { on_poll_(++polls_); }));
  }

  SingleThreadTaskExecutor executor_;
  ScopedFD read_end_;
  ScopedFD write_end_;
  std::unique_ptr<FdWatcher> watch_;
  std::function<void()> on_byte_;
  std::function<void(int)> on_poll_;
  int polls_ = 0;
};

// The first byte ends the first wait, which blocked at once (nothing had come before); the exchange has begun,
// and the next wait polls. What comes during that poll ends it without a block.
TEST_F(PollingWaitTest, WhatArrivesDuringAPollIsFoundByThePoll) {
  scoped_refptr<SingleThreadTaskRunner> runner = executor_.task_runner();
  const struct {
    const char* what;
    // Makes work for the loop during the poll, which runs `done`.
    std::function<void(RepeatingClosure done)> arrive;
  } cases[] = {
      {"a post from another thread",
       [&](RepeatingClosure done) { std::thread([&] { runner->PostTask(done); }).join(); }},
      {"a watched descriptor that becomes readable",
       [&](RepeatingClosure done) {
         on_byte_ = [done] { done.Run(); };
         WriteByte();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SingleThreadTaskExecutor::WaitCountsForTesting before = executor_.GetWaitCountsForTesting();
    RunLoop run_loop;
    bool arrived = false;
    WatchPipe([] {});
    RepeatingClosure done = BindRepeating(
        [](bool* arrived, RepeatingClosure quit) {
          *arrived = true;
          quit.Run();
        },
        &arrived, run_loop.QuitClosure());
    SetPolling(kHour, [&](int) { c.arrive(done); });
    WriteByte();
    run_loop.Run();
    EXPECT_TRUE(arrived);
    SingleThreadTaskExecutor::WaitCountsForTesting after = executor_.GetWaitCountsForTesting();
    EXPECT_EQ(after.polled - before.polled, 1);
    EXPECT_EQ(after.found_while_polling - before.found_while_polling, 1);
    EXPECT_EQ(after.blocked - before.blocked, 1) << "only the first wait blocked";
    watch_.reset();
    RunLoop().RunUntilIdle();
  }
}

// A peer that answers three polls, then takes longer than the poll bound: that poll runs out, the wait blocks
// until the answer, and the wait after it blocks at once instead of polling again.
TEST_F(PollingWaitTest, ALoopWhosePeerWentQuietStopsPollingAndBlocks) {
  RunLoop run_loop;
  std::vector<std::string> log;
  std::thread slow_peer;
  int bytes = 0;
  WatchPipe([&] {
    log.push_back("byte");
    // After the late answer: the next wait, still in the exchange, ends by its deadline.
    if (++bytes == 5) executor_.task_runner()->PostDelayedTask(run_loop.QuitClosure(), TimeDelta::FromMilliseconds(10));
  });
  SetPolling(TimeDelta::FromMilliseconds(1), [&](int poll) {
    log.push_back("poll");
    if (poll <= 3) {
      WriteByte();
    } else if (poll == 4) {
      // Far longer than the poll: the answer comes while the loop blocks.
      slow_peer = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WriteByte();
      });
    }
  });
  WriteByte();
  run_loop.Run();
  slow_peer.join();
  EXPECT_EQ(log, (std::vector<std::string>{"byte", "poll", "byte", "poll", "byte", "poll", "byte", "poll", "byte"}));
  SingleThreadTaskExecutor::WaitCountsForTesting counts = executor_.GetWaitCountsForTesting();
  EXPECT_EQ(counts.polled, 4);
  EXPECT_EQ(counts.found_while_polling, 3);
  // The first wait, the one after the poll that ran out, and the last.
  EXPECT_EQ(counts.blocked, 3);
}

// Delayed tasks due long before the poll bound: the poll ends at the first one's due time (a poll that ignored it
// would last an hour), and they run in due order.
TEST_F(PollingWaitTest, DelayedTasksDueBeforeThePollBoundRunInOrder) {
  RunLoop run_loop;
  std::vector<std::string> ran;
  WatchPipe([&] {
    scoped_refptr<SingleThreadTaskRunner> runner = executor_.task_runner();
    runner->PostDelayedTask(BindOnce(
                                [](std::vector<std::string>* ran, RepeatingClosure quit) {
                                  ran->push_back("later");
                                  quit.Run();
                                },
                                &ran, run_loop.QuitClosure()),
                            TimeDelta::FromMilliseconds(4));
    runner->PostDelayedTask(BindOnce([](std::vector<std::string>* ran) { ran->push_back("sooner"); }, &ran),
                            TimeDelta::FromMilliseconds(2));
  });
  SetPolling(kHour, [](int) {});
  WriteByte();
  run_loop.Run();
  EXPECT_EQ(ran, (std::vector<std::string>{"sooner", "later"}));
  SingleThreadTaskExecutor::WaitCountsForTesting counts = executor_.GetWaitCountsForTesting();
  EXPECT_EQ(counts.polled, 1);
  EXPECT_EQ(counts.found_while_polling, 0);
}

}  // namespace
}  // namespace base
