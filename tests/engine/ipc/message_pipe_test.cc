/*
 * Exercises Remote, Receiver and ReceiverSet inside one process, using a small Journal interface
 * whose recorder lets a test compare what arrived, and in which order. A call on a Remote goes
 * through Journal::Proxy, which posts a member pointer and its arguments. The receiving side
 * replays that on the recorder once a task loop turns. So the tests first queue calls and end
 * events, then run a loop until idle, and only then look at the results. Except in the thread
 * test, sender, receiver and loop share the test's own thread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"

namespace ipc {
namespace {

// Proxy is only declared here because its base, InterfaceProxy<Journal>, names Journal. Its body
// follows once Journal is complete.
class Journal {
 public:
  class Proxy;
  virtual ~Journal() = default;
  virtual void Write(std::string line) = 0;
  // A move-only argument: this compiles only while posting and dispatch move arguments along
  // instead of copying them.
  virtual void Adopt(std::unique_ptr<int> value) = 0;
};

class Journal::Proxy : public InterfaceProxy<Journal> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Write(std::string line) override { Post(&Journal::Write, std::move(line)); }
  void Adopt(std::unique_ptr<int> value) override { Post(&Journal::Adopt, std::move(value)); }
};

class RecordingJournal : public Journal {
 public:
  void Write(std::string line) override { lines.push_back(std::move(line)); }
  // Keeps the number, not the pointer, so the int is freed once the call is over.
  void Adopt(std::unique_ptr<int> value) override { adopted.push_back(*value); }

  std::vector<std::string> lines;
  std::vector<int> adopted;
};

class MessagePipeTest : public testing::Test {
 protected:
  // A fixture member outlives the locals of a test body, so the executor is still there when a
  // test's remotes and receivers are destroyed.
  base::SingleThreadTaskExecutor executor_;
};

TEST_F(MessagePipeTest, CallsArePostedInOrderNeverRunInline) {
  RecordingJournal journal;
  Receiver<Journal> receiver(&journal);
  Remote<Journal> remote(receiver.BindNewPipeAndPassRemote());
  remote->Write("one");
  remote->Adopt(std::make_unique<int>(2));
  remote->Write("three");
  // Both Write calls have returned, yet nothing has reached the journal, because no loop has run
  // since.
  EXPECT_TRUE(journal.lines.empty());
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(journal.adopted, std::vector<int>{2});
}

TEST_F(MessagePipeTest, CallsBeforeTheReceiverBindsWaitForIt) {
  PendingRemote<Journal> pending;
  PendingReceiver<Journal> pending_receiver = pending.InitWithNewPipeAndPassReceiver();
  Remote<Journal> remote(std::move(pending));
  remote->Write("early");
  // Turns the loop while nobody has bound the receiving end. The early call has to survive this
  // idle run, not just sit in a queue that was never looked at.
  base::RunLoop().RunUntilIdle();

  RecordingJournal journal;
  Receiver<Journal> receiver(&journal, std::move(pending_receiver));
  remote->Write("late");
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"early", "late"}));
}

TEST_F(MessagePipeTest, ReceiverLearnsOfTheRemoteAfterItsLastCall) {
  RecordingJournal journal;
  Receiver<Journal> receiver(&journal);
  Remote<Journal> remote(receiver.BindNewPipeAndPassRemote());
  // 99 means that the handler has not run. It is told apart from 0, a handler that ran before the
  // call was delivered, and from 1, the right order.
  size_t lines_at_disconnect = 99;
  receiver.set_disconnect_handler(base::BindOnce([](RecordingJournal* j, size_t* seen) { *seen = j->lines.size(); },
                                                 &journal, &lines_at_disconnect));
  remote->Write("last words");
  remote.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(lines_at_disconnect, 1u);
}

TEST_F(MessagePipeTest, APausedReceiverLearnsOfTheRemoteAfterItsHeldCalls) {
  RecordingJournal journal;
  Receiver<Journal> receiver(&journal);
  Remote<Journal> remote(receiver.BindNewPipeAndPassRemote());
  size_t lines_at_disconnect = 99;
  receiver.set_disconnect_handler(base::BindOnce([](RecordingJournal* j, size_t* seen) { *seen = j->lines.size(); },
                                                 &journal, &lines_at_disconnect));
  receiver.Pause();
  remote->Write("held");
  remote.reset();
  base::RunLoop().RunUntilIdle();
  // Still 99: the end of the remote waits behind the held call and does not overtake it while the
  // receiver is paused.
  EXPECT_EQ(lines_at_disconnect, 99u);
  receiver.Resume();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(lines_at_disconnect, 1u);
}

TEST_F(MessagePipeTest, RemoteLearnsOfTheReceiverGoing) {
  bool disconnected = false;
  Remote<Journal> remote;
  {
    // Declared before the receiver, so it is destroyed after it, and the receiver never points at
    // a dead journal.
    RecordingJournal journal;
    Receiver<Journal> receiver(&journal, remote.BindNewPipeAndPassReceiver());
    remote.set_disconnect_handler(base::BindOnce([](bool* flag) { *flag = true; }, &disconnected));
    remote->Write("dropped");  // never delivered: the receiver goes first
  }
  // The receiver is already gone, but the remote hears of it only from the loop, so until then it
  // still counts as connected.
  EXPECT_FALSE(disconnected);
  EXPECT_TRUE(remote.is_connected());
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(disconnected);
  EXPECT_FALSE(remote.is_connected());
  remote->Write("into the void");  // harmless
  base::RunLoop().RunUntilIdle();
}

TEST_F(MessagePipeTest, DroppingAnUnboundEndDisconnectsTheOther) {
  bool disconnected = false;
  Remote<Journal> remote;
  { PendingReceiver<Journal> never_bound = remote.BindNewPipeAndPassReceiver(); }
  // Set after the other end was dropped. The handler must still be called, so a disconnect cannot
  // be lost by asking for it late.
  remote.set_disconnect_handler(base::BindOnce([](bool* flag) { *flag = true; }, &disconnected));
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(disconnected);
}

TEST_F(MessagePipeTest, NothingRunsAfterTheReceiverIsReset) {
  RecordingJournal journal;
  Receiver<Journal> receiver(&journal);
  Remote<Journal> remote(receiver.BindNewPipeAndPassRemote());
  bool disconnected = false;
  receiver.set_disconnect_handler(base::BindOnce([](bool* flag) { *flag = true; }, &disconnected));
  remote->Write("queued");
  // A call is already queued for this receiver. The reset has to cancel that call as well as the
  // handler for the remote's end, which follows on the next line.
  receiver.reset();
  remote.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_FALSE(disconnected);
}

TEST_F(MessagePipeTest, CallsCrossToTheReceiversThread) {
  base::Thread thread("journal");
  thread.Start();
  RecordingJournal journal;
  // Filled and emptied on the other thread, so the Receiver is made, used and destroyed on the
  // same thread. This thread only owns the empty pointer around it.
  std::unique_ptr<Receiver<Journal>> receiver;
  PendingRemote<Journal> pending;
  base::RunLoop bound;
  thread.task_runner()->PostTask(base::BindOnce(
      [](RecordingJournal* journal, std::unique_ptr<Receiver<Journal>>* receiver, PendingReceiver<Journal> pending,
         base::RepeatingClosure done) {
        *receiver = std::make_unique<Receiver<Journal>>(journal, std::move(pending));
        done.Run();
      },
      &journal, &receiver, pending.InitWithNewPipeAndPassReceiver(), bound.QuitClosure()));
  // Waits until the receiver exists. The pipe itself was made on this thread, when the arguments
  // above were evaluated, so pending is already filled.
  bound.Run();

  Remote<Journal> remote(std::move(pending));
  for (int i = 0; i < 100; ++i) remote->Write(std::to_string(i));
  base::RunLoop written;
  // Posted after the hundred writes to the same thread, so the reset comes behind them. Were it to
  // overtake any, the count below would fall short of 100.
  thread.task_runner()->PostTask(base::BindOnce(
      [](std::unique_ptr<Receiver<Journal>>* receiver, base::RepeatingClosure done) {
        receiver->reset();
        done.Run();
      },
      &receiver, written.QuitClosure()));
  written.Run();
  // With the thread stopped, journal.lines can be read here without a lock.
  thread.Stop();
  ASSERT_EQ(journal.lines.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(journal.lines[i], std::to_string(i));
}

// A held call that runs a nested loop while a newer call comes in, pausing and resuming around it or not:
// the calls that were held before the newer one still run first.
TEST_F(MessagePipeTest, HeldCallsRunInArrivalOrderWhenAHeldCallLetsNewerOnesIn) {
  struct Case {
    const char* name;
    bool pause_in_call;
    bool resume_in_call;
  };
  const Case cases[] = {
      {"pauses and resumes around the nested loop", true, true},
      {"runs the nested loop unpaused", false, false},
      {"pauses and stays paused", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    class NestingJournal : public RecordingJournal {
     public:
      void Write(std::string line) override {
        // Compared before the line is moved away on the next statement. Only "one" starts the
        // nested loop, so "newer" does not start another.
        const bool first = line == "one";
        RecordingJournal::Write(std::move(line));
        if (first && let_newer_in) let_newer_in();
      }
      std::function<void()> let_newer_in;
    } journal;
    Receiver<Journal> receiver(&journal);
    Remote<Journal> remote(receiver.BindNewPipeAndPassRemote());
    journal.let_newer_in = [&] {
      if (c.pause_in_call) receiver.Pause();
      remote->Write("newer");
      // This runs inside a task, the delivery of "one". The nestable type lets the inner loop run
      // other tasks meanwhile, so "newer" gets its chance to overtake "two" and "three".
      base::RunLoop(base::RunLoop::Type::kNestableTasksAllowed).RunUntilIdle();
      if (c.resume_in_call) receiver.Resume();
    };

    receiver.Pause();
    for (const char* line : {"one", "two", "three"}) remote->Write(line);
    base::RunLoop().RunUntilIdle();
    ASSERT_TRUE(journal.lines.empty());
    receiver.Resume();
    base::RunLoop().RunUntilIdle();
    // In the third case "one" ran and paused the receiver again, so "two", "three" and "newer" are
    // still held and a second Resume has to let them go.
    if (c.pause_in_call && !c.resume_in_call) {
      EXPECT_EQ(journal.lines, std::vector<std::string>{"one"});
      receiver.Resume();
      base::RunLoop().RunUntilIdle();
    }
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"one", "two", "three", "newer"}));
  }
}

TEST_F(MessagePipeTest, ReceiverSetDropsEachReceiverWhoseRemoteGoes) {
  RecordingJournal journal;
  ReceiverSet<Journal> set;
  int disconnects = 0;
  // Repeating, since one handler serves the whole set and may be called for more than one
  // receiver.
  set.set_disconnect_handler(base::BindRepeating([](int* count) { ++*count; }, &disconnects));
  Remote<Journal> first;
  Remote<Journal> second;
  set.Add(&journal, first.BindNewPipeAndPassReceiver());
  set.Add(&journal, second.BindNewPipeAndPassReceiver());
  first->Write("a");
  second->Write("b");
  first.reset();
  base::RunLoop().RunUntilIdle();
  // Losing the first remote removes its receiver alone, and only after "a" was delivered. The
  // second stays, so size goes from 2 to 1 with a single disconnect.
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace ipc
