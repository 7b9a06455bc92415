/*
 * Exercises the process-wide thread pool through its whole life: creation, start, posting,
 * shutdown and destruction. The fixture gives each of its tests a started pool and a main-thread
 * executor for replies, while the worker-count test builds its own pool so that it can count
 * threads from before the pool exists. Tests mostly call Shutdown as their barrier: once it
 * returns, posted tasks that were due have run, so counters and logs can be read and the locals
 * that tasks point to may go out of scope.
 */
#include "engine/base/task/thread_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace {

class ThreadPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("Test");
    base::ThreadPoolInstance::Get()->Start({4});
  }
  // Runs after the tests that already shut the pool down as well. A test that destroys the pool
  // itself has to leave another in its place.
  void TearDown() override { base::ThreadPoolInstance::Destroy(); }

  base::SingleThreadTaskExecutor main_executor_;
};

TEST_F(ThreadPoolTest, ReplyWithResultRunsOnThePostingThread) {
  base::RunLoop run_loop;
  std::thread::id task_thread;
  std::thread::id reply_thread;
  int answer = 0;
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()},
      base::BindOnce(
          [](std::thread::id* where) {
            base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
            *where = std::this_thread::get_id();
            return 42;
          },
          &task_thread),
      base::BindOnce(
          [](std::thread::id* where, int* answer, base::OnceClosure quit, int result) {
            *where = std::this_thread::get_id();
            *answer = result;
            std::move(quit).Run();
          },
          &reply_thread, &answer, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(answer, 42);
  EXPECT_NE(task_thread, std::this_thread::get_id());
  EXPECT_EQ(reply_thread, std::this_thread::get_id());
}

// Each task checks that it runs alone and records its index: a sequence that overlapped tasks or reordered
// them shows up in `order` or `overlaps`.
struct SequenceProbe {
  // Number of tasks inside Task at this moment; more than 1 means that the sequence broke its
  // promise.
  std::atomic<int> running{0};
  std::atomic<int> overlaps{0};
  std::mutex mutex;
  std::vector<int> order;

  void Task(int index, const scoped_refptr<base::SequencedTaskRunner>& runner) {
    // fetch_add returns the value before the addition: a task that runs alone gets 0, and one that
    // enters while another is still inside gets 1 and is counted as an overlap.
    if (running.fetch_add(1) != 0) ++overlaps;
    EXPECT_TRUE(runner->RunsTasksInCurrentSequence());
    EXPECT_EQ(base::SequencedTaskRunner::CurrentDefaultHandle::Get(), runner);
    {
      // Keeps the vector intact even if tasks do overlap, so that a broken sequence fails the
      // expectations instead of corrupting memory.
      std::lock_guard lock(mutex);
      order.push_back(index);
    }
    std::this_thread::yield();  // widen the window in which an overlapping task would be caught
    // Has to come last: whatever ran after it would no longer be covered by the overlap check.
    running.fetch_sub(1);
  }
};

TEST_F(ThreadPoolTest, SequencedTasksRunOneAtATimeInPostingOrder) {
  // Three sequences of 2000 tasks share four workers, so different sequences can run in parallel
  // while each must stay in order within itself.
  constexpr int kTasks = 2000;
  constexpr int kSequences = 3;
  SequenceProbe probes[kSequences];
  scoped_refptr<base::SequencedTaskRunner> runners[kSequences];
  for (int s = 0; s < kSequences; ++s) runners[s] = base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()});
  for (int i = 0; i < kTasks; ++i) {
    for (int s = 0; s < kSequences; ++s) {
      // Unretained is enough because the probes live until the end of the test and Shutdown below
      // waits for these tasks. Posting goes round the sequences: index 0 to each, then index 1 to
      // each.
      runners[s]->PostTask(base::BindOnce(&SequenceProbe::Task, base::Unretained(&probes[s]), i, runners[s]));
    }
  }
  EXPECT_FALSE(runners[0]->RunsTasksInCurrentSequence());
  base::ThreadPoolInstance::Get()->Shutdown();  // runs everything posted
  for (SequenceProbe& probe : probes) {
    EXPECT_EQ(probe.overlaps.load(), 0);
    // Stops the test on a wrong count, since the loop below indexes up to kTasks.
    ASSERT_EQ(probe.order.size(), size_t{kTasks});
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(probe.order[i], i);
  }
}

TEST_F(ThreadPoolTest, DelayedSequencedTasksRunByDueTime) {
  scoped_refptr<base::SequencedTaskRunner> runner = base::ThreadPool::CreateSequencedTaskRunner();
  std::vector<std::string> log;  // written only by the sequence, read after the reply
  auto record = [&log](const char* text) {
    return base::BindOnce([](std::vector<std::string>* log, const char* text) { log->push_back(text); }, &log, text);
  };
  base::RunLoop run_loop;
  // Posted in the reverse of the expected order, so that running by posting order would fail.
  runner->PostDelayedTask(record("20ms"), base::TimeDelta::FromMilliseconds(20));
  runner->PostDelayedTask(record("5ms"), base::TimeDelta::FromMilliseconds(5));
  runner->PostTask(record("now"));
  // Due after the three records, so the log is complete when it runs. It posts the quit closure to
  // the main thread, and that hand-over also makes the log readable there.
  runner->PostDelayedTask(base::BindOnce([](scoped_refptr<base::SingleThreadTaskRunner> main,
                                            base::OnceClosure quit) { main->PostTask(std::move(quit)); },
                                         main_executor_.task_runner(), run_loop.QuitClosure()),
                          base::TimeDelta::FromMilliseconds(30));
  run_loop.Run();
  EXPECT_THAT(log, ::testing::ElementsAre("now", "5ms", "20ms"));
}

TEST_F(ThreadPoolTest, ShutdownRunsPostedTasksDropsUndueOnesAndRefusesNewOnes) {
  std::atomic<int> ran{0};
  // Witness for the delayed task: the only strong reference moves into it, so the weak pointer
  // expires once the pool has destroyed that task, run or not.
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  for (int i = 0; i < 500; ++i) base::ThreadPool::PostTask(base::BindOnce([](std::atomic<int>* ran) { ++*ran; }, &ran));
  base::ThreadPool::PostDelayedTask(
      {}, base::BindOnce([](std::shared_ptr<int>, std::atomic<int>* ran) { ++*ran; }, std::move(alive), &ran),
      base::TimeDelta::FromHours(1));
  scoped_refptr<base::SequencedTaskRunner> runner = base::ThreadPool::CreateSequencedTaskRunner();
  base::ThreadPoolInstance::Get()->Shutdown();
  // The delayed task adds to the same counter, so 501 would mean that shutdown ran it an hour
  // early.
  EXPECT_EQ(ran.load(), 500);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(base::ThreadPool::PostTask(base::BindOnce([] {})));
  EXPECT_FALSE(runner->PostTask(base::BindOnce([] {})));
  base::ThreadPoolInstance::Destroy();
  // A runner may outlive the pool; it only refuses.
  EXPECT_FALSE(runner->PostTask(base::BindOnce([] {})));
  // TearDown destroys the current pool, so it needs one to be there; this one is never started.
  base::ThreadPoolInstance::Create("Again");
}

TEST_F(ThreadPoolTest, TasksPostedBeforeStartRunAfterIt) {
  // The fixture's pool has been started already, so a fresh one is needed to post before Start.
  base::ThreadPoolInstance::Destroy();
  base::ThreadPoolInstance::Create("Late");
  std::atomic<int> ran{0};
  base::ThreadPool::PostTask(base::BindOnce([](std::atomic<int>* ran) { ++*ran; }, &ran));
  base::ThreadPoolInstance::Get()->Start({1});
  base::ThreadPoolInstance::Get()->Shutdown();
  EXPECT_EQ(ran.load(), 1);
}

// Linux lists one entry per thread of the process in this directory, the calling thread included.
int ThreadsOfThisProcess() {
  return static_cast<int>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// The thread count once `count` is reached or a (generous) limit passes. A joined thread can still be listed for
// a moment: the join returns when the thread has let go of its stack, before the kernel has removed its task.
int ThreadsOfThisProcessOnceAt(int count) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int threads = ThreadsOfThisProcess();
  while (threads != count && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threads = ThreadsOfThisProcess();
  }
  // After a timeout this is the last count seen, so the caller's comparison fails with the real
  // number.
  return threads;
}

// Tasks that hold their worker until released, counting how many hold one at once.
struct HeldTasks {
  std::mutex mutex;
  std::condition_variable changed;
  int holding = 0;
  int most_at_once = 0;
  int finished = 0;
  // Never set back, so a task that starts after Release passes straight through Hold.
  bool released = false;

  void Hold() {
    std::unique_lock lock(mutex);
    // Both counters change under one lock, so the maximum cannot miss a peak.
    most_at_once = std::max(most_at_once, ++holding);
    changed.notify_all();
    // The wait gives up the mutex, which lets further tasks enter and be counted while this one
    // keeps its worker.
    changed.wait(lock, [this] { return released; });
    --holding;
    ++finished;
  }
  // False when `count` tasks did not come to hold a worker at once within the (generous) limit.
  bool WaitUntilHolding(int count) {
    std::unique_lock lock(mutex);
    // Equality is enough: until Release nothing lowers the count, so it only climbs towards the
    // value waited for.
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return holding == count; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    // Tasks and the test's own thread wait on the same condition variable with different
    // predicates, so all of them are woken.
    changed.notify_all();
  }
};

TEST(ThreadPoolWorkersTest, StartAsWorkComesUpToTheAllowedNumber) {
  // Taken before the pool exists, so later differences are its own threads, whatever else the
  // process runs.
  const int before = ThreadsOfThisProcess();
  base::ThreadPoolInstance::Create("OnDemand");
  base::ThreadPoolInstance::Get()->Start({3});
  EXPECT_EQ(ThreadsOfThisProcess(), before) << "a pool nobody posted to has started threads";

  HeldTasks tasks;
  base::ThreadPool::PostTask(base::BindOnce(&HeldTasks::Hold, base::Unretained(&tasks)));
  ASSERT_TRUE(tasks.WaitUntilHolding(1));
  EXPECT_EQ(ThreadsOfThisProcess(), before + 1);

  // Every worker busy: each new task gets a worker of its own until the limit, and the rest wait for one.
  for (int i = 0; i < 5; ++i) base::ThreadPool::PostTask(base::BindOnce(&HeldTasks::Hold, base::Unretained(&tasks)));
  // One held task plus five new ones make six: three hold a worker and three stay queued until
  // Release, which gives the 6 finished and the peak of 3 below.
  ASSERT_TRUE(tasks.WaitUntilHolding(3));
  EXPECT_EQ(ThreadsOfThisProcess(), before + 3);

  tasks.Release();
  base::ThreadPoolInstance::Get()->Shutdown();
  EXPECT_EQ(tasks.finished, 6);
  EXPECT_EQ(tasks.most_at_once, 3);
  EXPECT_EQ(ThreadsOfThisProcessOnceAt(before), before);
  base::ThreadPoolInstance::Destroy();
}

TEST(RecommendedThreadCountTest, ScalesWithCoresAndClamps) {
  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  struct Case {
    int min, max;
    double multiplier;
    int offset;
    int expected;
  } cases[] = {
      {3, 8, 0.0, 0, 3},
      {1, 2, 100.0, 0, 2},
      {1, 1000, 1.0, 0, cores},
      {1, 1000, 1.0, 2, cores + 2},
      {1, 1000, 0.5, 0, (cores + 1) / 2},
  };
  // A multiplier of 0 gives nothing and is raised to the minimum of 3; 100 times the cores is cut
  // to the maximum of 2. Half of the cores rounds up: 5 cores give 3, 4 give 2.
  for (const Case& c : cases) {
    EXPECT_EQ(base::RecommendedMaxNumberOfThreadsInThreadGroup(c.min, c.max, c.multiplier, c.offset), c.expected)
        << c.min << " " << c.max << " " << c.multiplier << " " << c.offset;
  }
  base::ScopedAllowBlocking allow_blocking;
}

}  // namespace
