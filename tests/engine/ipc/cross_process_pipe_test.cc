/*
 * Drives TestEcho calls through Remote and Receiver pairs, inside one process and over a socket
 * pair, and checks order, replies, disconnects and synchronous calls. A call on a Remote waits
 * until a Receiver is bound to the other end, then runs on the implementation from a task loop;
 * replies return the same way. Across a connection, BindInterface sends the receiver to the peer,
 * whose bind handler turns an endpoint number into a receiver with TakeReceiver. Calls on one pipe
 * run in order, so a final Ask acts as a barrier: its reply shows that the earlier calls have run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/self_owned_receiver.h"
#include "engine/ipc/test/test_echo.h"

namespace ipc {
namespace {

using ipc::TestEcho;
using ipc::TestEchoImpl;
using ipc::TestListener;

class RecordingListener : public TestListener {
 public:
  void OnEvent(std::string text) override {
    events.push_back(std::move(text));
    if (on_event) on_event.Run();
  }
  std::vector<std::string> events;
  base::RepeatingClosure on_event;
};

// The fixture's implementation, told of every Say once it is recorded.
class HookedEcho : public TestEchoImpl {
 public:
  void Say(std::string text) override {
    TestEchoImpl::Say(std::move(text));
    // A copy: the hook may replace itself.
    const std::function<void(const std::string&)> hook = on_say;
    // The argument refers into `said`; a hook that lets further Say calls run must not use it
    // after that, because the vector may have moved its strings.
    if (hook) hook(said.back());
  }
  std::function<void(const std::string&)> on_say;
};

// The same calls through a pipe whose two ends are in one process, and through one that crosses a connection;
// the calling code cannot tell them apart.
class PipeTransportTest : public testing::TestWithParam<bool> {
 protected:
  // The parameter picks the transport: false binds both ends directly, true sends the receiver
  // over a socket pair. In the second case the constructor returns before `receiver_` is bound,
  // because the bind request is handled only once the loop runs; calls made until then wait.
  PipeTransportTest() {
    if (!GetParam()) {
      receiver_.Bind(remote_.BindNewPipeAndPassReceiver());
      return;
    }
    auto [parent_socket, child_socket] = Channel::CreateSocketPair();
    parent_ = std::make_unique<Connection>(std::move(parent_socket), Connection::Side::kParent);
    child_ = std::make_unique<Connection>(std::move(child_socket), Connection::Side::kChild);
    // Set before Start, so the handler is in place when the first bind request is read. Returning
    // false turns down a name it does not serve.
    child_->set_bind_handler(base::BindRepeating(
        [](PipeTransportTest* test, uint32_t, const std::string& name, uint32_t endpoint) {
          if (name != TestEcho::kName) return false;
          test->receiver_.Bind(TakeReceiver<TestEcho>(*test->child_, endpoint));
          return true;
        },
        this));
    parent_->Start();
    child_->Start();
    BindInterface(*parent_, 0, remote_.BindNewPipeAndPassReceiver());
  }

  // A round trip through the fixture's pipe: its receiver is bound on the far side afterwards.
  void RoundTrip() {
    // The reply needs `impl_` to have run the Ask, so on return the calls made earlier on
    // `remote_` have run as well.
    base::RunLoop run_loop;
    remote_->Ask("x",
                 base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
    run_loop.Run();
  }

  // Members are destroyed in reverse order: the remote and receiver go before `impl_`, which the
  // receiver points to, then the connections, and the executor last, after those that use its
  // loop.
  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<Connection> parent_;
  std::unique_ptr<Connection> child_;
  HookedEcho impl_;
  Receiver<TestEcho> receiver_{&impl_};
  Remote<TestEcho> remote_;
};

INSTANTIATE_TEST_SUITE_P(InProcessAndAcross, PipeTransportTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "AcrossProcesses" : "InProcess";
                         });

TEST_P(PipeTransportTest, CallsArriveInOrderAndRepliesComeBack) {
  std::vector<std::string> replies;
  base::RunLoop run_loop;
  remote_->Say("one");
  remote_->Ask("two",
               base::BindOnce([](std::vector<std::string>* out, std::string text) { out->push_back(text); }, &replies));
  remote_->Say("three");
  // Quitting on the last reply is enough, since the three calls ahead of it on the pipe have then
  // run and the first reply is back.
  remote_->Ask("four", base::BindOnce(
                           [](std::vector<std::string>* out, base::RepeatingClosure quit, std::string text) {
                             out->push_back(text);
                             quit.Run();
                           },
                           &replies, run_loop.QuitClosure()));
  EXPECT_TRUE(impl_.said.empty()) << "never run inline";
  run_loop.Run();
  EXPECT_EQ(impl_.said, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(replies, (std::vector<std::string>{"re:two", "re:four"}));
}

TEST_P(PipeTransportTest, ADroppedReplyIsDestroyedUnrunAndClosesNothing) {
  // Owned by the reply callback as a bound argument, so its destructor tells when the callback
  // itself is destroyed, whether run or not.
  struct Watch {
    bool* destroyed;
    ~Watch() { *destroyed = true; }
  };
  bool destroyed = false;
  bool ran = false;
  remote_->Drop(base::BindOnce([](std::unique_ptr<Watch>, bool* ran, int32_t) { *ran = true; },
                               std::make_unique<Watch>(&destroyed), &ran));
  base::RunLoop run_loop;
  // This later call on the same pipe bounds the wait: once it is answered, Drop has been handled
  // and its callback must be gone. The answer also shows that the pipe outlived the drop.
  remote_->Ask("later",
               base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(remote_.is_connected());
}

TEST_P(PipeTransportTest, APendingRemoteInTheArgumentsIsCalledBack) {
  RecordingListener listener;
  Receiver<TestListener> listener_receiver(&listener);
  base::RunLoop run_loop;
  listener.on_event = base::BindRepeating([&] {
    if (listener.events.size() == 3) run_loop.Quit();
  });
  remote_->Subscribe(listener_receiver.BindNewPipeAndPassRemote(), 3);
  run_loop.Run();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"event 1", "event 2", "event 3"}));
}

TEST_P(PipeTransportTest, CallsMadeBeforeTheReceiverBindsWait) {
  Remote<TestEcho> early;
  PendingReceiver<TestEcho> pending = early.BindNewPipeAndPassReceiver();
  early->Say("queued 1");
  early->Say("queued 2");
  // The pending receiver travels in a call only when the pipe crosses; in one process it is bound here.
  TestEchoImpl late_impl;
  Receiver<TestEcho> late(&late_impl);
  if (GetParam()) {
    // The fixture's own bind request has to be served first, or the handler set next, which does
    // not look at the name, would bind `late` to the fixture's endpoint.
    RoundTrip();
    child_->set_bind_handler(base::BindRepeating(
        [](Connection* child, Receiver<TestEcho>* late, uint32_t, const std::string&, uint32_t endpoint) {
          late->Bind(TakeReceiver<TestEcho>(*child, endpoint));
          return true;
        },
        child_.get(), &late));
    // The receiver leaves with two calls already queued on its pipe; they must reach `late` ahead
    // of the Ask below.
    BindInterface(*parent_, 0, std::move(pending));
  } else {
    late.Bind(std::move(pending));
  }
  base::RunLoop run_loop;
  early->Ask("after",
             base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(late_impl.said, (std::vector<std::string>{"queued 1", "queued 2"}));
}

TEST_P(PipeTransportTest, PausedReceiverHoldsCallsInOrder) {
  // Across a connection `receiver_` is not bound yet, as the loop has not run, so the pause must
  // also hold through the later Bind.
  receiver_.Pause();
  remote_->Say("a");
  remote_->Say("b");
  remote_->Say("c");
  base::RunLoop run_loop;
  remote_->Ask("sync point",
               base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
  // The reply cannot come while paused; resume once the calls have arrived.
  base::RunLoop arrived;
  // Nothing here signals that the held calls have arrived, so a 50 ms timer ends this first loop.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(arrived.QuitClosure(),
                                                                          base::TimeDelta::FromMilliseconds(50));
  arrived.Run();
  EXPECT_TRUE(impl_.said.empty());
  receiver_.Resume();
  run_loop.Run();
  EXPECT_EQ(impl_.said, (std::vector<std::string>{"a", "b", "c"}));
}

// Only across processes: what the far side does shows through the remote.
class CrossProcessPipeTest : public PipeTransportTest {};
// Values(true) makes the fixture take the connection branch, so these tests can use `parent_` and
// `child_` without testing them for null.
INSTANTIATE_TEST_SUITE_P(Across, CrossProcessPipeTest, testing::Values(true));

// Calls read together run in the task that read them, but never before calls of their pipe that were posted
// earlier: here the first call of a batch binds a receiver whose pipe had calls waiting, and the batch's later
// calls on that pipe come after them.
TEST_P(CrossProcessPipeTest, ACallReadInABatchRunsAfterTheCallsOfItsPipePostedBeforeIt) {
  RoundTrip();
  std::optional<PendingReceiver<TestEcho>> unbound;
  child_->set_bind_handler(base::BindRepeating(
      [](Connection* child, std::optional<PendingReceiver<TestEcho>>* unbound, uint32_t, const std::string&,
         uint32_t endpoint) {
        *unbound = TakeReceiver<TestEcho>(*child, endpoint);
        // True accepts the endpoint though no receiver is bound to it yet; the pending receiver is
        // kept for the hook below, and calls on its pipe wait.
        return true;
      },
      child_.get(), &unbound));
  Remote<TestEcho> late_remote;
  BindInterface(*parent_, 0, late_remote.BindNewPipeAndPassReceiver());
  late_remote->Say("waited 1");
  late_remote->Say("waited 2");
  // Goes over the same connection as the two calls before it, so its reply means that they have
  // been read and are waiting at the unbound receiver.
  RoundTrip();
  ASSERT_TRUE(unbound.has_value());
  TestEchoImpl late_impl;
  Receiver<TestEcho> late(&late_impl);
  impl_.on_say = [&](const std::string& text) {
    if (text == "bind") late.Bind(std::move(*unbound));
  };
  remote_->Say("bind");
  // Sent right after "bind" with no loop run between, so both can be read in one batch. By then
  // the pipe holds two posted calls, and running this one at once would put it ahead of them.
  late_remote->Say("read with the bind");
  base::RunLoop run_loop;
  late_remote->Ask(
      "last", base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(late_impl.said, (std::vector<std::string>{"waited 1", "waited 2", "read with the bind"}));
}

// Read together, a close and a later call of another pipe keep their order: the disconnect handler first.
TEST_P(CrossProcessPipeTest, ACallReadAfterAnotherPipesCloseRunsAfterItsDisconnectHandler) {
  RoundTrip();
  std::vector<std::string> order;
  TestEchoImpl other_impl;
  Receiver<TestEcho> other(&other_impl);
  child_->set_bind_handler(base::BindRepeating(
      [](Connection* child, Receiver<TestEcho>* other, uint32_t, const std::string&, uint32_t endpoint) {
        other->Bind(TakeReceiver<TestEcho>(*child, endpoint));
        return true;
      },
      child_.get(), &other));
  Remote<TestEcho> other_remote;
  BindInterface(*parent_, 0, other_remote.BindNewPipeAndPassReceiver());
  // `other` gets bound on the child side during this round trip, so the disconnect handler below
  // is set on a bound receiver.
  RoundTrip();
  other.set_disconnect_handler(
      base::BindOnce([](std::vector<std::string>* order) { order->push_back("closed"); }, &order));
  // This hook and the disconnect handler write to the same vector, which makes the relative order
  // of the two pipes visible.
  impl_.on_say = [&](const std::string& text) { order.push_back(text); };
  other_remote.reset();
  base::RunLoop run_loop;
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](Remote<TestEcho>* remote, base::RepeatingClosure quit) {
        (*remote)->Say("after the close");
        (*remote)->Ask("x", base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, quit));
      },
      &remote_, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(order, (std::vector<std::string>{"closed", "after the close"}));
}

// A call that runs a nested loop: the calls read with it, and those that arrive while it runs, reach that loop,
// in order.
TEST_P(CrossProcessPipeTest, ANestedLoopInACallRunsTheCallsBehindIt) {
  std::vector<std::string> seen_by_nested_loop;
  // Guards the inner hook, which stays installed after the nested loop has gone: while this is
  // false, the hook returns before it touches `nested`, a local of the outer hook that no longer
  // exists then.
  bool nested_loop_runs = false;
  impl_.on_say = [&](const std::string& text) {
    if (text != "nest") return;
    // With the default type a nested loop would not run the thread's ordinary tasks, so the calls
    // behind "nest" would wait until it ended.
    base::RunLoop nested(base::RunLoop::Type::kNestableTasksAllowed);
    // Replaces the hook that is now running, which works because HookedEcho::Say runs a copy. The
    // new one quits on the last of the three expected texts.
    impl_.on_say = [&](const std::string& later) {
      if (!nested_loop_runs) return;
      seen_by_nested_loop.push_back(later);
      if (later == "sent while nested") nested.Quit();
    };
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce([](Remote<TestEcho>* remote) { (*remote)->Say("sent while nested"); }, &remote_));
    // Only a guard against a hang: the loop ends long before when the calls reach it.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(nested.QuitClosure(),
                                                                            base::TimeDelta::FromSeconds(10));
    nested_loop_runs = true;
    nested.Run();
    nested_loop_runs = false;
  };
  remote_->Say("before");
  remote_->Say("nest");
  // When these are read in one batch with "nest", they have to reach the nested loop instead of
  // waiting for the outer call to return.
  remote_->Say("read with it 1");
  remote_->Say("read with it 2");
  base::RunLoop run_loop;
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](Remote<TestEcho>* remote, base::RepeatingClosure quit) {
        (*remote)->Ask("after", base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, quit));
      },
      &remote_, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(seen_by_nested_loop, (std::vector<std::string>{"read with it 1", "read with it 2", "sent while nested"}));
  EXPECT_EQ(impl_.said,
            (std::vector<std::string>{"before", "nest", "read with it 1", "read with it 2", "sent while nested"}));
}

TEST_P(CrossProcessPipeTest, AReceiversCloseReasonReachesTheRemote) {
  base::RunLoop run_loop;
  uint32_t code = 0;
  std::string text;
  remote_.set_disconnect_with_reason_handler(base::BindOnce(
      [](uint32_t* code_out, std::string* text_out, base::RepeatingClosure quit, uint32_t code,
         const std::string& text) {
        *code_out = code;
        *text_out = text;
        quit.Run();
      },
      &code, &text, run_loop.QuitClosure()));
  // Gets `receiver_` bound on the child side first, so there is an end to close with a reason.
  RoundTrip();
  receiver_.ResetWithReason(3, "text");
  run_loop.Run();
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(text, "text");
}

TEST_P(CrossProcessPipeTest, ThePeersEndDisconnectsWithoutAReason) {
  base::RunLoop run_loop;
  // The optional tells a handler that ran with code 0 from one that did not run.
  std::optional<std::pair<uint32_t, std::string>> seen;
  remote_.set_disconnect_with_reason_handler(base::BindOnce(
      [](std::optional<std::pair<uint32_t, std::string>>* out, base::RepeatingClosure quit, uint32_t code,
         const std::string& text) {
        out->emplace(code, text);
        quit.Run();
      },
      &seen, run_loop.QuitClosure()));
  child_.reset();
  run_loop.Run();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(*seen, (std::pair<uint32_t, std::string>{0, ""}));
}

TEST_P(CrossProcessPipeTest, SelfOwnedReceiverDiesWithThePeer) {
  struct Counted : TestEchoImpl {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() override { --*alive; }
    int* alive;
  };
  int alive = 0;
  RoundTrip();
  child_->set_bind_handler(base::BindRepeating(
      [](Connection* child, int* alive, uint32_t, const std::string&, uint32_t endpoint) {
        MakeSelfOwnedReceiver<TestEcho>(std::make_unique<Counted>(alive), TakeReceiver<TestEcho>(*child, endpoint));
        return true;
      },
      child_.get(), &alive));
  Remote<TestEcho> owned;
  BindInterface(*parent_, 0, owned.BindNewPipeAndPassReceiver());
  base::RunLoop bound;
  owned->Ask("x", base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, bound.QuitClosure()));
  bound.Run();
  EXPECT_EQ(alive, 1);
  base::RunLoop gone;
  remote_.set_disconnect_handler(gone.QuitClosure());
  parent_.reset();  // the peer process ends
  // Shows only that this side's remote noticed; the child learns of the end in its own tasks,
  // which the loop below keeps running until the object is gone.
  gone.Run();
  while (alive != 0) base::RunLoop().RunUntilIdle();
  EXPECT_EQ(alive, 0);
}

TEST_P(CrossProcessPipeTest, AFileOpenedHereIsWrittenThere) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const std::string path = dir.GetPath().Append("f").value();
  // The temporary gives the descriptor away with the call. The round trip behind it on the same
  // pipe makes sure the write has happened before the file is read.
  remote_->WriteTo(base::ScopedFD(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)), "through a descriptor");
  RoundTrip();
  // Zero-filled, so the 20 characters read are followed by a terminator, which EXPECT_STREQ needs.
  char buffer[64] = {};
  base::ScopedFD in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_GT(read(in.get(), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "through a descriptor");
}

// A synchronous call from a child on its own thread, answered by the parent on the test's thread.
TEST(CrossProcessSyncCallTest, RemoteSyncCallReturnsTheReplyOrNothing) {
  base::SingleThreadTaskExecutor executor;
  auto [parent_socket, child_socket] = Channel::CreateSocketPair();
  Connection parent(std::move(parent_socket), Connection::Side::kParent);
  TestEchoImpl impl;
  Receiver<TestEcho> receiver(&impl);
  parent.set_bind_handler(base::BindRepeating(
      [](Connection* parent, Receiver<TestEcho>* receiver, uint32_t, const std::string&, uint32_t endpoint) {
        receiver->Bind(TakeReceiver<TestEcho>(*parent, endpoint));
        return true;
      },
      &parent, &receiver));
  parent.Start();

  // SyncCall blocks the calling thread until its answer arrives, while the parent answers from
  // this thread's loop; on one thread the two would wait for each other.
  base::Thread child_thread("SyncChild");
  child_thread.Start();
  std::optional<std::tuple<std::string>> answer;
  std::optional<std::tuple<int32_t>> dropped;
  std::vector<std::string> said_before_answer;
  base::RunLoop done;
  child_thread.task_runner()->PostTask(base::BindOnce(
      [](base::ScopedFD socket, std::optional<std::tuple<std::string>>* answer,
         std::optional<std::tuple<int32_t>>* dropped, base::RepeatingClosure done) {
        // Built inside the task, so that the connection and the remote are created, used and
        // destroyed on the child's thread.
        Connection child(std::move(socket), Connection::Side::kChild);
        child.Start();
        Remote<TestEcho> echo;
        BindInterface(child, 0, echo.BindNewPipeAndPassReceiver());
        echo->Say("before");  // leaves before the synchronous call
        *answer = echo.SyncCall(&TestEcho::Ask, std::string("question"));
        *dropped = echo.SyncCall(&TestEcho::Drop);
        done.Run();
      },
      std::move(child_socket), &answer, &dropped, done.QuitClosure()));
  done.Run();
  // `done` runs before the task's locals are destroyed; Stop waits for the thread to finish, after
  // which nothing else touches the results read below.
  child_thread.Stop();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(std::get<0>(*answer), "re:question");
  EXPECT_FALSE(dropped.has_value());
  EXPECT_EQ(impl.said, std::vector<std::string>{"before"});
}

}  // namespace
}  // namespace ipc

namespace ipc {
namespace {

// The receiving end bound on a thread other than its connection's: replies and dropped responders still
// leave from the connection's sequence.
TEST(CrossProcessPipeOnAnotherThreadTest, RepliesAndDropsFromTheReceiversThread) {
  base::SingleThreadTaskExecutor executor;
  auto [parent_socket, child_socket] = Channel::CreateSocketPair();
  Connection parent(std::move(parent_socket), Connection::Side::kParent);
  Connection child(std::move(child_socket), Connection::Side::kChild);
  base::Thread receiver_thread("EchoThread");
  receiver_thread.Start();
  TestEchoImpl impl;
  // Held by pointer, because the Receiver has to be built and destroyed on `receiver_thread`, not
  // here.
  std::unique_ptr<Receiver<TestEcho>> receiver;
  child.set_bind_handler(base::BindRepeating(
      [](Connection* child, base::Thread* thread, TestEchoImpl* impl, std::unique_ptr<Receiver<TestEcho>>* receiver,
         uint32_t, const std::string&, uint32_t endpoint) {
        // The handler runs on the connection's thread and just passes the pending receiver on. It
        // reports success before the Receiver exists, so calls that arrive meanwhile have to wait.
        thread->task_runner()->PostTask(base::BindOnce(
            [](TestEchoImpl* impl, std::unique_ptr<Receiver<TestEcho>>* receiver, PendingReceiver<TestEcho> pending) {
              *receiver = std::make_unique<Receiver<TestEcho>>(impl, std::move(pending));
            },
            impl, receiver, TakeReceiver<TestEcho>(*child, endpoint)));
        return true;
      },
      &child, &receiver_thread, &impl, &receiver));
  parent.Start();
  child.Start();
  Remote<TestEcho> remote;
  BindInterface(parent, 0, remote.BindNewPipeAndPassReceiver());
  bool dropped_ran = false;
  remote->Drop(base::BindOnce([](bool* ran, int32_t) { *ran = true; }, &dropped_ran));
  std::string answer;
  base::RunLoop run_loop;
  remote->Ask("far", base::BindOnce(
                         [](std::string* out, base::RepeatingClosure quit, std::string text) {
                           *out = text;
                           quit.Run();
                         },
                         &answer, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(answer, "re:far");
  EXPECT_FALSE(dropped_ran);
  // Posted ahead of Stop, so the Receiver goes on the thread that bound it, while the child
  // connection still exists.
  receiver_thread.task_runner()->PostTask(
      base::BindOnce([](std::unique_ptr<Receiver<TestEcho>>* receiver) { receiver->reset(); }, &receiver));
  receiver_thread.Stop();
}

}  // namespace
}  // namespace ipc

namespace ipc {
namespace {

// The calling side of a stream: sends Say calls in batches, from its own thread, until told to stop or done.
class Streamer {
 public:
  // Starts the connection and binds the remote on the constructing thread, so it has to be built
  // on the thread that later runs SendMore.
  Streamer(base::ScopedFD socket, int total)
      : connection_(std::move(socket), Connection::Side::kParent), total_(total) {
    connection_.Start();
    BindInterface(connection_, 0, remote_.BindNewPipeAndPassReceiver());
  }

  void SendMore(const std::atomic<bool>* stop) {
    // `sent_` advances with each call, at most 500 per task, so 200,000 calls take 400 tasks. The
    // flag is read once per batch, so a batch that has begun is finished even after a stop.
    for (int i = 0; i < 500 && sent_ < total_; ++i, ++sent_) remote_->Say("streamed");
    if (stop->load() || sent_ == total_) return;
    // A new task per batch gives the thread's loop a turn between batches.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&Streamer::SendMore, base::Unretained(this), stop));
  }

 private:
  Connection connection_;
  Remote<TestEcho> remote_;
  const int total_;
  int sent_ = 0;
};

// A peer that writes without pause cannot keep the receiving thread's own work waiting: calls run in the task
// that read them, but a task posted by the first one runs while the stream still comes in.
TEST(CrossProcessPipeStreamTest, AnEngineTaskRunsWhileCallsStreamIn) {
  constexpr int kStreamedCalls = 200'000;
  base::SingleThreadTaskExecutor executor;
  auto [parent_socket, child_socket] = Channel::CreateSocketPair();
  Connection child(std::move(child_socket), Connection::Side::kChild);
  HookedEcho impl;
  Receiver<TestEcho> receiver(&impl);
  child.set_bind_handler(base::BindRepeating(
      [](Connection* child, Receiver<TestEcho>* receiver, uint32_t, const std::string&, uint32_t endpoint) {
        receiver->Bind(TakeReceiver<TestEcho>(*child, endpoint));
        return true;
      },
      &child, &receiver));
  child.Start();

  std::atomic<bool> stop{false};
  size_t calls_before_task = 0;
  base::RunLoop run_loop;
  impl.on_say = [&](const std::string&) {
    // With the first call recorded the size is 1, so the task is posted once; it notes how many
    // calls ran before it got its turn, then tells the stream to stop.
    if (impl.said.size() != 1) return;
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce([&] {
      calls_before_task = impl.said.size();
      stop.store(true);
      run_loop.Quit();
    }));
  };

  base::Thread streaming_thread("Streamer");
  streaming_thread.Start();
  std::unique_ptr<Streamer> streamer;
  streaming_thread.task_runner()->PostTask(base::BindOnce(
      [](std::unique_ptr<Streamer>* streamer, base::ScopedFD socket, const std::atomic<bool>* stop, int total) {
        *streamer = std::make_unique<Streamer>(std::move(socket), total);
        (*streamer)->SendMore(stop);
      },
      &streamer, std::move(parent_socket), &stop, kStreamedCalls));
  run_loop.Run();
  streaming_thread.task_runner()->PostTask(
      base::BindOnce([](std::unique_ptr<Streamer>* streamer) { streamer->reset(); }, &streamer));
  streaming_thread.Stop();

  EXPECT_GE(calls_before_task, 1u);
  // A reader that drained the whole stream first would have run 200,000 calls before the task; a
  // smaller number shows that the task got its turn during the stream.
  EXPECT_LT(calls_before_task, static_cast<size_t>(kStreamedCalls)) << "the task waited for the stream to end";
}

}  // namespace
}  // namespace ipc
