/*
 * Drives Connection and Channel over socket pairs within one process, checking order, replies,
 * closes, descriptors, synchronous calls and the parent's answer to malformed frames. Most tests
 * keep both ends on one thread, so clients hear of frames while a run loop turns; tests wait by
 * putting a loop's quit closure into a client's hook or the error handler. The synchronous calls
 * need the child on a thread of its own, because that end blocks while the parent must go on
 * serving. The table near the end bypasses the child's Connection and writes raw bytes to the
 * socket.
 */
#include "engine/ipc/connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"

namespace ipc {
namespace {

// Records what reaches one endpoint. Ordinal 1 is a one-way text, ordinal 2 answers with its text, ordinal 3
// drops its responder, ordinal 4 writes its text into the descriptor it carries; anything else is undecodable.
class RecordingClient : public Connection::EndpointClient {
 public:
  // Returning false tells the connection that the message could not be decoded; the table of
  // malformed frames relies on this to end the connection. With ordinal 3 nothing touches the
  // responder, so it is destroyed unrun when this method returns.
  bool OnMessage(uint32_t ordinal, PayloadReader& payload, std::unique_ptr<Responder> responder) override {
    std::string text;
    if (ordinal < 1 || ordinal > 4 || !payload.ReadString(&text)) return false;
    if (ordinal == 4) {
      // The descriptor is closed when this block ends, so the text has to be written here. A short
      // write counts as a failure too.
      base::ScopedFD fd;
      if (!payload.ReadFd(&fd)) return false;
      if (write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    }
    // Bytes left over are an error. The payload 1, 0, 0, 0, 'x', 'y' gives the text "x" and leaves
    // 'y', so it is refused before anything is recorded.
    if (!payload.AtEnd()) return false;
    texts.push_back(text);
    if (ordinal == 2 && responder) {
      PayloadWriter reply = responder->MakeWriter();
      reply.WriteString("re:" + text);
      responder->Reply(std::move(reply));
    }
    // Runs last, after the text is stored and the reply is sent, so that a hook may read
    // texts.back() or end the loop that waits for this message.
    if (on_message) on_message.Run();
    return true;
  }
  void OnEndpointClosed(const std::optional<CloseReason>& reason) override {
    // A count and not a flag, so that a test expecting 1 also notices a second close. The reason
    // stays empty when the endpoint ended without one.
    ++closes;
    close_reason = reason;
    if (on_close) on_close.Run();
  }

  std::vector<std::string> texts;
  int closes = 0;
  std::optional<CloseReason> close_reason;
  base::RepeatingClosure on_message;
  base::RepeatingClosure on_close;
};

PayloadWriter Text(Connection& connection, const std::string& text) {
  PayloadWriter writer = connection.MakeWriter();
  writer.WriteString(text);
  return writer;
}

// Both ends in this test's thread, each with its own connection.
class ConnectionTest : public testing::Test {
 protected:
  ConnectionTest() {
    auto [parent_socket, child_socket] = Channel::CreateSocketPair();
    parent_ = std::make_unique<Connection>(std::move(parent_socket), Connection::Side::kParent);
    child_ = std::make_unique<Connection>(std::move(child_socket), Connection::Side::kChild);
    // Set before Start, so that the handler is in place before the first frame can be read. The
    // child gets none: the tests look at errors on the parent's side.
    parent_->set_error_handler(base::BindOnce(&ConnectionTest::OnParentError, base::Unretained(this)));
    parent_->Start();
    child_->Start();
  }

  void OnParentError(bool broken, const std::string& reason) {
    ++parent_errors_;
    parent_broken_ = broken;
    parent_error_ = reason;
    if (quit_on_error_) quit_on_error_.Run();
  }

  // An endpoint made by the parent and bound on the child to `client`.
  uint32_t BindFromParent(RecordingClient* child_client, RecordingClient* parent_client) {
    // The parent attaches its client before it asks for the bind, so a refusal or a close has
    // someone to reach. The bind itself happens later, when the child reads the request; messages
    // may be sent to the returned id at once, as they follow the request on the same socket.
    const uint32_t id = parent_->NewEndpointId();
    parent_->AttachEndpoint(id, parent_client);
    child_clients_.push_back(child_client);
    // Each call replaces the handler with an equal one. What differs between binds is kept in the
    // fixture's list, so requests still under way are served by the newest handler without loss.
    child_->set_bind_handler(base::BindRepeating(
        [](ConnectionTest* test, uint32_t, const std::string& name, uint32_t endpoint) {
          if (name != "test.Recorder") return false;
          // Clients are handed out by position, which works because bind requests arrive in the
          // order they were made: the first request takes entry 0, the second entry 1.
          test->child_->AttachEndpoint(endpoint, test->child_clients_[test->next_child_client_++]);
          return true;
        },
        this));
    parent_->RequestBind(0, "test.Recorder", id);
    return id;
  }

  // Declared first and so destroyed last: the connections below it go while the thread still has
  // its executor.
  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<Connection> parent_;
  std::unique_ptr<Connection> child_;
  int parent_errors_ = 0;
  bool parent_broken_ = false;
  std::string parent_error_;
  base::RepeatingClosure quit_on_error_;
  std::vector<RecordingClient*> child_clients_;
  size_t next_child_client_ = 0;
};

TEST_F(ConnectionTest, FramesOverThreeEndpointsKeepSendOrder) {
  RecordingClient child_clients[3], parent_clients[3];
  uint32_t ids[3];
  for (int i = 0; i < 3; ++i) ids[i] = BindFromParent(&child_clients[i], &parent_clients[i]);
  std::vector<std::string> sent[3];
  std::vector<std::string> order;
  for (auto& client : child_clients) {
    // One list for all three endpoints. The texts of each client show order within an endpoint;
    // this one shows order across them.
    client.on_message = base::BindRepeating([&order, &client] { order.push_back(client.texts.back()); });
  }
  for (int n = 0; n < 10000; ++n) {
    // 7 leaves 1 when divided by 3, so this is plain rotation: n = 0, 1, 2, 3 gives 0, 1, 2, 0.
    // Endpoint 0 gets 3334 messages and the others 3333 each.
    const int e = (n * 7) % 3;
    sent[e].push_back(std::to_string(n));
    parent_->Send(ids[e], 1, Text(*parent_, std::to_string(n)));
  }
  base::RunLoop run_loop;
  child_clients[2].on_close = run_loop.QuitClosure();
  // The close is sent last and serves as the end mark. Message 9999 travels on endpoint 0 and the
  // close on endpoint 2, so a close that overtook other endpoints' frames would stop the loop
  // early and leave the list short.
  parent_->CloseEndpoint(ids[2]);
  run_loop.Run();
  for (int e = 0; e < 3; ++e) EXPECT_EQ(child_clients[e].texts, sent[e]);
  // Fatal, because the loop below indexes up to 9999.
  ASSERT_EQ(order.size(), 10000u);
  for (int n = 0; n < 10000; ++n) ASSERT_EQ(order[n], std::to_string(n));
}

TEST_F(ConnectionTest, RepliesAndDroppedResponders) {
  RecordingClient child_client, parent_client;
  const uint32_t id = BindFromParent(&child_client, &parent_client);
  std::vector<std::string> replies;
  int destroyed_unrun = 0;
  // Returns whether the reply could be decoded, as a reply handler must. It holds references to
  // locals of the test, which outlive the loop that runs it.
  auto on_reply = [&](PayloadReader& reader) {
    std::string text;
    if (!reader.ReadString(&text)) return false;
    replies.push_back(text);
    return true;
  };
  // A handler that counts its own destruction when it never ran.
  struct Guard {
    int* destroyed_unrun;
    bool ran = false;
    ~Guard() {
      if (!ran) ++*destroyed_unrun;
    }
  };
  // Sent ahead of the request that is answered. Frames keep their order, so once that answer has
  // come, the news of this dropped responder has come too and the count can be checked.
  parent_->SendRequest(id, 3, Text(*parent_, "dropped"),
                       base::BindOnce([](std::unique_ptr<Guard>, PayloadReader&) { return true; },
                                      std::make_unique<Guard>(&destroyed_unrun)));
  base::RunLoop run_loop;
  parent_->SendRequest(id, 2, Text(*parent_, "answered"),
                       base::BindOnce(
                           [](decltype(on_reply) handler, base::RepeatingClosure quit, PayloadReader& reader) {
                             // Quitting first is harmless: the loop is below this callback on the
                             // stack, so Run cannot return until the handler has stored its text.
                             quit.Run();
                             return handler(reader);
                           },
                           on_reply, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(destroyed_unrun, 1);
  EXPECT_EQ(replies, std::vector<std::string>{"re:answered"});
  // A dropped reply closes nothing.
  EXPECT_EQ(parent_client.closes, 0);
  EXPECT_EQ(child_client.closes, 0);
  EXPECT_TRUE(parent_->is_connected());
}

TEST_F(ConnectionTest, CloseCarriesItsReasonAndTheEndClosesWithout) {
  // Endpoint a is closed by the peer with a reason; endpoint b stays open until the whole
  // connection ends, and so hears of its end without one.
  RecordingClient child_a, parent_a, child_b, parent_b;
  const uint32_t a = BindFromParent(&child_a, &parent_a);
  BindFromParent(&child_b, &parent_b);
  base::RunLoop closed;
  parent_a.on_close = closed.QuitClosure();
  base::RunLoop bound;
  parent_->Send(a, 1, Text(*parent_, "hello"));
  // Set after the send but still in time, as the child reads nothing until a loop runs. Waiting
  // for the message makes sure that the child has bound the endpoint before it closes it below.
  child_a.on_message = bound.QuitClosure();
  bound.Run();
  child_->CloseEndpoint(a, CloseReason{3, "text"});
  closed.Run();
  EXPECT_EQ(parent_a.close_reason, (CloseReason{3, "text"}));

  base::RunLoop ended;
  quit_on_error_ = ended.QuitClosure();
  // Destroying the child's connection closes its socket. The parent reports that as an end and not
  // as a breach, so its error handler runs once with broken false.
  child_.reset();
  ended.Run();
  EXPECT_EQ(parent_b.closes, 1);
  EXPECT_FALSE(parent_b.close_reason.has_value());
  EXPECT_EQ(parent_errors_, 1);
  EXPECT_FALSE(parent_broken_);
}

TEST_F(ConnectionTest, RefusedBindIsClosedAtOnce) {
  RecordingClient parent_client;
  const uint32_t id = parent_->NewEndpointId();
  parent_->AttachEndpoint(id, &parent_client);
  base::RunLoop run_loop;
  parent_client.on_close = run_loop.QuitClosure();
  // The child has no bind handler in this test, so nobody takes the name. The refusal closes this
  // one endpoint and leaves the connection up.
  parent_->RequestBind(0, "test.Unknown", id);
  run_loop.Run();
  EXPECT_EQ(parent_client.closes, 1);
  EXPECT_TRUE(parent_->is_connected());
}

// Answers every request with a reply that carries a new endpoint of its side, bound to `carried`.
class EndpointInReplyClient : public Connection::EndpointClient {
 public:
  // Uses the responder without a check, so only requests may be sent here, not one-way messages.
  // `connection` has to be set before the first one arrives.
  bool OnMessage(uint32_t, PayloadReader&, std::unique_ptr<Responder> responder) override {
    const uint32_t id = connection->NewEndpointId();
    // Attached before the reply leaves, so that `carried` hears the close that comes back for it.
    connection->AttachEndpoint(id, &carried);
    PayloadWriter reply = responder->MakeWriter();
    reply.WriteEndpoint(id);
    responder->Reply(std::move(reply));
    return true;
  }
  void OnEndpointClosed(const std::optional<CloseReason>&) override {}

  Connection* connection = nullptr;
  RecordingClient carried;
};

// The requester closed its endpoint before the reply came: the endpoint in the reply is closed back.
TEST_F(ConnectionTest, AnEndpointInAReplyNoOneAwaitsIsClosed) {
  EndpointInReplyClient answering;
  answering.connection = child_.get();
  RecordingClient echo;
  child_->set_bind_handler(base::BindRepeating(
      [](Connection* child, EndpointInReplyClient* answering, RecordingClient* echo, uint32_t, const std::string& name,
         uint32_t endpoint) {
        // The two clients have different types, so one of them is cast to the shared base to give
        // the conditional a common type.
        child->AttachEndpoint(endpoint,
                              name == "test.Answering" ? static_cast<Connection::EndpointClient*>(answering) : echo);
        return true;
      },
      child_.get(), &answering, &echo));
  RecordingClient parent_clients[2];
  const uint32_t answering_id = parent_->NewEndpointId();
  const uint32_t echo_id = parent_->NewEndpointId();
  parent_->AttachEndpoint(answering_id, &parent_clients[0]);
  parent_->AttachEndpoint(echo_id, &parent_clients[1]);
  parent_->RequestBind(0, "test.Answering", answering_id);
  parent_->RequestBind(0, "test.Recorder", echo_id);
  // Through the other endpoint and back: what was sent before it has been read on both sides.
  auto round_trip = [&] {
    // Needs a fresh loop for each trip, since a loop that has quit is not run again.
    base::RunLoop run_loop;
    parent_->SendRequest(echo_id, 2, Text(*parent_, "x"),
                         base::BindOnce(
                             [](base::RepeatingClosure quit, PayloadReader&) {
                               quit.Run();
                               return true;
                             },
                             run_loop.QuitClosure()));
    run_loop.Run();
  };
  bool ran = false;
  // The request goes out while the endpoint is still attached. Detaching it afterwards leaves a
  // reply on its way that has no handler to meet it.
  parent_->SendRequest(answering_id, 1, parent_->MakeWriter(),
                       base::BindOnce(
                           [](bool* ran, PayloadReader&) {
                             *ran = true;
                             return true;
                           },
                           &ran));
  parent_->DetachEndpoint(answering_id);  // the reply is on its way, to no one
  round_trip();                           // the reply came and was dropped here
  round_trip();                           // what the drop sent has reached the child
  EXPECT_EQ(answering.carried.closes, 1);
  EXPECT_FALSE(ran);
  // A reply that comes late for a request that was really made is not a breach, unlike the reply
  // in the table below whose request never existed.
  EXPECT_EQ(parent_errors_, 0);
}

TEST_F(ConnectionTest, ADescriptorSentAlongIsWrittenByThePeer) {
  RecordingClient child_client, parent_client;
  const uint32_t id = BindFromParent(&child_client, &parent_client);
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const std::string path = dir.GetPath().Append("out.txt").value();
  PayloadWriter writer = parent_->MakeWriter();
  // Text first, then the descriptor: the order in which the recorder reads them for ordinal 4.
  writer.WriteString("written by the peer");
  writer.WriteFd(base::ScopedFD(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)));
  base::RunLoop run_loop;
  child_client.on_message = run_loop.QuitClosure();
  parent_->Send(id, 4, std::move(writer));
  run_loop.Run();
  // Zero-filled, so the 19 characters read from the file are followed by a terminator and can be
  // compared as a C string.
  char buffer[64] = {};
  base::ScopedFD in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_GT(read(in.get(), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "written by the peer");
}

TEST_F(ConnectionTest, SendingToAPeerThatDoesNotReadNeverBlocks) {
  RecordingClient child_client, parent_client;
  const uint32_t id = BindFromParent(&child_client, &parent_client);
  // The child's thread is busy in this test's body, so nothing is read until the loop runs.
  PayloadWriter big = parent_->MakeWriter();
  // 64u << 20 is 67,108,864 bytes, far more than a socket normally buffers. A send that waited for
  // the peer would hang here, because the reader shares this thread.
  big.WriteBytes(std::vector<uint8_t>(64u << 20, 0x5A).data(), 64u << 20);
  bool posted_task_ran = false;
  std::vector<size_t> seen_when_posted_task_ran;
  RecordingClient* client = &child_client;
  parent_->Send(id, 1, std::move(big));
  // Posted after the send and run before the message is complete: the size it notes is 0. So the
  // thread still gets to other tasks while the large frame is being moved.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce([&] {
    posted_task_ran = true;
    seen_when_posted_task_ran.push_back(client->texts.size());
  }));
  base::RunLoop run_loop;
  child_client.on_message = run_loop.QuitClosure();
  run_loop.Run();
  EXPECT_TRUE(posted_task_ran);
  EXPECT_EQ(seen_when_posted_task_ran, std::vector<size_t>{0});
  ASSERT_EQ(child_client.texts.size(), 1u);
  EXPECT_EQ(child_client.texts[0], std::string(64u << 20, 0x5A));
}

}  // namespace
}  // namespace ipc

namespace ipc {
namespace {

// A child connection on a thread of its own, so that it can block in a synchronous call while the parent,
// on the test's thread, goes on.
class SyncCallTest : public testing::Test {
 protected:
  // The parent's side of the endpoint the child makes: a request with ordinal 2 is answered after the parent
  // has sent `messages_first` one-way messages back (and, with `endpoint_in_reply`, the reply carries a new
  // endpoint bound to `carried`); ordinal 3 drops its responder.
  class ParentSide : public Connection::EndpointClient {
   public:
    bool OnMessage(uint32_t ordinal, PayloadReader& payload, std::unique_ptr<Responder> responder) override {
      std::string text;
      if (!payload.ReadString(&text)) return false;
      if (ordinal == 3) return true;  // `responder` is destroyed unrun
      // These go out before the reply on the same socket, so they reach the child while it is
      // still blocked waiting. With messages_first at 5, m1 to m5 precede the reply on the wire.
      for (int i = 1; i <= messages_first; ++i)
        connection->Send(endpoint, 1, Text(*connection, "m" + std::to_string(i)));
      PayloadWriter reply = responder->MakeWriter();
      reply.WriteString("re:" + text);
      if (endpoint_in_reply) {
        const uint32_t id = connection->NewEndpointId();
        connection->AttachEndpoint(id, &carried);
        // Written after the text, so a caller that reads just the text leaves this endpoint
        // untaken in the frame.
        reply.WriteEndpoint(id);
      }
      responder->Reply(std::move(reply));
      return true;
    }
    void OnEndpointClosed(const std::optional<CloseReason>&) override {}

    Connection* connection = nullptr;
    // Filled in by the bind handler, as the id is chosen by the child.
    uint32_t endpoint = 0;
    int messages_first = 0;
    bool endpoint_in_reply = false;
    RecordingClient carried;
  };

  SyncCallTest() {
    auto [parent_socket, child_socket] = Channel::CreateSocketPair();
    parent_ = std::make_unique<Connection>(std::move(parent_socket), Connection::Side::kParent);
    parent_side_.connection = parent_.get();
    parent_->set_bind_handler(base::BindRepeating(
        [](SyncCallTest* test, uint32_t, const std::string&, uint32_t endpoint) {
          test->parent_side_.endpoint = endpoint;
          test->parent_->AttachEndpoint(endpoint, &test->parent_side_);
          return true;
        },
        this));
    parent_->Start();
    child_thread_.Start();
    // Only kept here. The child's connection is built from it later, on the thread that is going
    // to use it.
    child_socket_ = std::move(child_socket);
  }

  ~SyncCallTest() override {
    // The connection is destroyed on the thread it was made and used on, and before the client it
    // points to. Only then is the thread stopped. If the child was never started, both resets do
    // nothing.
    RunOnChild([this] {
      child_.reset();
      child_client_.reset();
    });
    child_thread_.Stop();
  }

  // Runs `task` on the child's thread while this thread keeps serving the parent, and waits for it.
  template <typename Task>
  void RunOnChild(Task task) {
    // The wait is a run loop and not a join or a lock: a synchronous call on the child can finish
    // only if this thread reads the request and answers it. Since the call returns after the task
    // is done, tasks may capture the caller's locals by reference.
    base::RunLoop run_loop;
    child_thread_.task_runner()->PostTask(base::BindOnce(
        [](Task task, base::RepeatingClosure done) {
          task();
          done.Run();
        },
        std::move(task), run_loop.QuitClosure()));
    run_loop.Run();
  }

  // On the child's thread: a connection and one endpoint bound to the parent.
  void StartChild() {
    // Must run once, before any synchronous call, since it moves the socket out of the fixture and
    // sets the endpoint that the calls use.
    RunOnChild([this] {
      child_ = std::make_unique<Connection>(std::move(child_socket_), Connection::Side::kChild);
      child_->Start();
      child_client_ = std::make_unique<RecordingClient>();
      child_endpoint_ = child_->NewEndpointId();
      child_->AttachEndpoint(child_endpoint_, child_client_.get());
      child_->RequestBind(0, "test.Sync", child_endpoint_);
    });
  }

  // On the child's thread: a synchronous call; the result is "re:<text>", or "failed".
  std::string CallSync(uint32_t ordinal, const std::string& text) {
    std::string result;
    RunOnChild([&] {
      Frame reply;
      // Gives false when the responder was dropped or the connection ended. The failure is noted
      // among the child's texts too, so its place relative to other messages can be seen.
      if (!child_->SendSyncRequest(child_endpoint_, ordinal, Text(*child_, text), &reply)) {
        result = "failed";
        child_client_->texts.push_back("failed");
        return;
      }
      PayloadReader reader(reply, child_.get());
      EXPECT_TRUE(reader.ReadString(&result));
      child_->CloseUntakenEndpoints(reply);  // as a call's reply does once read
      // Still within the task that made the call, so the result is recorded before messages that
      // were held back during the wait are dispatched.
      child_client_->texts.push_back(result);
    });
    return result;
  }

  std::vector<std::string> ChildTexts() {
    std::vector<std::string> texts;
    // A round trip through the child's queue, so that what the sync call held back has been dispatched.
    RunOnChild([] {});
    // The texts are copied on the thread that writes them, so the two threads do not touch the
    // list at the same time.
    RunOnChild([&] { texts = child_client_->texts; });
    return texts;
  }

  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<Connection> parent_;
  ParentSide parent_side_;
  base::Thread child_thread_{"SyncChild"};
  base::ScopedFD child_socket_;
  std::unique_ptr<Connection> child_;
  std::unique_ptr<RecordingClient> child_client_;
  uint32_t child_endpoint_ = 0;
};

TEST_F(SyncCallTest, MessagesThatArriveDuringTheCallRunAfterItInOrder) {
  StartChild();
  parent_side_.messages_first = 5;
  EXPECT_EQ(CallSync(2, "x"), "re:x");
  // On the wire m1 to m5 came before the reply, yet the reply is recorded first: the call returns
  // before the messages it met are delivered, and they keep their own order.
  EXPECT_EQ(ChildTexts(), (std::vector<std::string>{"re:x", "m1", "m2", "m3", "m4", "m5"}));
}

TEST_F(SyncCallTest, AnEndpointTheReplyCarriesAndTheCallerLeavesIsClosed) {
  StartChild();
  parent_side_.endpoint_in_reply = true;
  EXPECT_EQ(CallSync(2, "x"), "re:x");
  // Switched off so that the second call only serves as a round trip. The count of 1 below then
  // belongs to the endpoint of the first reply.
  parent_side_.endpoint_in_reply = false;
  EXPECT_EQ(CallSync(2, "y"), "re:y");  // what the child sent before it has been read here
  EXPECT_EQ(parent_side_.carried.closes, 1);
}

TEST_F(SyncCallTest, ADroppedResponderFailsTheCallAndTheNextOneSucceeds) {
  StartChild();
  EXPECT_EQ(CallSync(3, "dropped"), "failed");
  // The failure belongs to the one call: connection and endpoint stay usable for the next.
  EXPECT_EQ(CallSync(2, "later"), "re:later");
}

// Keeps the frames it is given.
class FrameRecorder : public Channel::Delegate {
 public:
  void OnFrameReceived(Frame frame) override { frames.push_back(std::move(frame)); }
  void OnChannelError(Channel::Error, const std::string&) override {}
  std::vector<Frame> frames;
};

TEST(ChannelTest, FramesThatABlockingReadTookAlongReachTheDelegateWithoutMoreBytes) {
  base::SingleThreadTaskExecutor executor;
  auto [sending_socket, receiving_socket] = Channel::CreateSocketPair();
  FrameRecorder sent, received;
  Channel sender(std::move(sending_socket), &sent);
  Channel receiver(std::move(receiving_socket), &received);
  sender.Start();
  receiver.Start();
  for (uint32_t ordinal = 1; ordinal <= 3; ++ordinal) {
    Frame frame;
    frame.header.ordinal = ordinal;
    sender.Send(std::move(frame));
  }
  // All three are in the socket: one read takes them, the blocking read gives the first.
  Frame first;
  ASSERT_TRUE(receiver.ReadFrameBlocking(&first));
  EXPECT_EQ(first.header.ordinal, 1u);
  // Nothing more is sent, so the socket need not become readable again. The channel itself has to
  // hand over the two frames it already holds.
  base::RunLoop().RunUntilIdle();
  // Exactly two: the frame returned by the blocking read must not reach the delegate as well.
  ASSERT_EQ(received.frames.size(), 2u);
  EXPECT_EQ(received.frames[0].header.ordinal, 2u);
  EXPECT_EQ(received.frames[1].header.ordinal, 3u);
}

TEST(ChannelTest, CarriedEndpointsArriveApartFromThePayloadAndItsTail) {
  base::SingleThreadTaskExecutor executor;
  auto [sending_socket, receiving_socket] = Channel::CreateSocketPair();
  FrameRecorder sent, received;
  Channel sender(std::move(sending_socket), &sent);
  Channel receiver(std::move(receiving_socket), &received);
  sender.Start();
  receiver.Start();
  // The same frame once with endpoints and once without, so that both forms are seen to leave the
  // payload alone.
  for (const std::vector<uint32_t>& endpoints : {std::vector<uint32_t>{3, 5}, std::vector<uint32_t>{}}) {
    Frame frame;
    frame.payload = {'h', 'e', 'a', 'd'};
    // Sent as a separate piece but received as part of one payload: "head" and "tail" arrive as
    // the eight bytes of "headtail".
    frame.payload_tail = {'t', 'a', 'i', 'l'};
    frame.endpoints = endpoints;
    sender.Send(std::move(frame));
  }
  base::RunLoop().RunUntilIdle();
  ASSERT_EQ(received.frames.size(), 2u);
  const std::vector<uint8_t> whole = {'h', 'e', 'a', 'd', 't', 'a', 'i', 'l'};
  EXPECT_EQ(received.frames[0].payload, whole);
  EXPECT_EQ(received.frames[0].endpoints, (std::vector<uint32_t>{3, 5}));
  EXPECT_EQ(received.frames[1].payload, whole);
  EXPECT_TRUE(received.frames[1].endpoints.empty());
  // Without endpoints the flag is not set, which matters because a set flag with an empty list is
  // refused by the parent.
  EXPECT_EQ(received.frames[1].header.flags & kFrameEndpoints, 0u);
}

TEST_F(SyncCallTest, TheParentsDeathEndsTheWait) {
  StartChild();
  // The parent goes before it can answer; the call sees the end of the socket.
  parent_side_.connection = nullptr;
  // The child has its connection already, so its end of the socket is open and sees the other end
  // close. The call must then return as failed instead of waiting for good.
  parent_.reset();
  EXPECT_EQ(CallSync(2, "x"), "failed");
}

using SyncCallDeathTest = ConnectionTest;

TEST_F(SyncCallDeathTest, TheParentNeverMakesASynchronousCall) {
  // In this style the test program is started anew for the statement that should die, so it does
  // not depend on the state of a forked copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Frame reply;
        (void)parent_->SendSyncRequest(1, 1, parent_->MakeWriter(), &reply);
      },
      "never blocks on a child");
}

}  // namespace
}  // namespace ipc

namespace ipc {
namespace {

// A child that writes whatever bytes it likes.
struct RawFrame {
  // The initialisers below begin with payload length, endpoint, ordinal and flags. The length may
  // be left at 0, as SendRaw fills it in unless told to keep it.
  FrameHeader header;
  std::vector<uint8_t> payload;
  // How many descriptors SendRaw attaches. The header is not adjusted to match, so a case can send
  // more than it announces.
  int fds = 0;
  bool keep_length = false;  // send header.payload_length as given, not the payload's size
};

// A bind request for `id`, carrying the endpoints of `carried` (by default `id` itself).
RawFrame Bind(uint32_t id, std::vector<uint32_t> carried = {}) {
  // An empty vector stands for the default, so this helper cannot make an empty list; the case
  // that needs one spells out its bytes.
  if (carried.empty()) carried = {id};
  PayloadWriter writer;
  writer.WriteUint32(0);
  writer.WriteString("test.Recorder");
  writer.WriteUint32(id);
  std::vector<uint8_t> payload = writer.bytes();
  const std::vector<uint8_t> list = EndpointListBytes(carried);
  // The list follows the request's own fields at the end of the payload, and the flag in the
  // header says it is there.
  payload.insert(payload.end(), list.begin(), list.end());
  return {{0, 0, 1, kFrameEndpoints, 0, 0}, payload};
}

RawFrame BindWithoutList(uint32_t id) {
  RawFrame frame = Bind(id);
  frame.header.flags = 0;
  // A list with one id takes 8 bytes, a four-byte count and the four-byte id. Cutting them and
  // clearing the flag leaves a request that still names its endpoint but carries none.
  frame.payload.resize(frame.payload.size() - 8);
  return frame;
}

RawFrame Message(uint32_t id, uint32_t ordinal, std::vector<uint8_t> payload) {
  // Endpoint 0 addresses the connection itself, which is how a case sends an unknown control
  // ordinal.
  return {{0, id, ordinal, 0, 0, 0}, std::move(payload)};
}

std::vector<uint8_t> TextBytes(const std::string& text) {
  PayloadWriter writer;
  writer.WriteString(text);
  return writer.bytes();
}

void SendRaw(int socket, const RawFrame& frame) {
  FrameHeader header = frame.header;
  // Filled in a copy of the header, so the frames in the table stay as written.
  if (!frame.keep_length) header.payload_length = static_cast<uint32_t>(frame.payload.size());
  std::vector<uint8_t> bytes(kFrameHeaderSize);
  header.WriteTo(bytes.data());
  bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
  iovec part{bytes.data(), bytes.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  std::vector<char> control(CMSG_SPACE(sizeof(int) * std::max(frame.fds, 1)));
  // Keeps the descriptors open until sendmsg has run. The message then holds its own references,
  // and these copies close on return.
  std::vector<base::ScopedFD> fds;
  if (frame.fds > 0) {
    message.msg_control = control.data();
    message.msg_controllen = CMSG_SPACE(sizeof(int) * frame.fds);
    cmsghdr* cmsg = CMSG_FIRSTHDR(&message);
    cmsg->cmsg_level = SOL_SOCKET;
    cmsg->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN leaves out the padding at the end that CMSG_SPACE counts. For one descriptor on
    // 64-bit Linux that is 20 against 24 bytes.
    cmsg->cmsg_len = CMSG_LEN(sizeof(int) * frame.fds);
    for (int i = 0; i < frame.fds; ++i) {
      fds.emplace_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
      reinterpret_cast<int*>(CMSG_DATA(cmsg))[i] = fds.back().get();
    }
  }
  // Header and payload must go out in one piece. MSG_NOSIGNAL turns a closed peer into a failed
  // assertion here instead of a signal that ends the test program.
  ASSERT_EQ(sendmsg(socket, &message, MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

TEST(HostilePeerTest, EveryBreachEndsTheConnectionAsBroken) {
  const std::vector<uint8_t> good_text = TextBytes("fine");
  struct Case {
    const char* name;
    // Sent in order, the last one being the breach; frames before it only set the scene. Even ids
    // are the child's and odd ones the parent's, so Bind(2) is valid and Bind(3) is not. The
    // oversized case sends a header alone, so its length has to be refused before any payload
    // comes. In the undecodable case 7, 0, 0, 0 announces seven characters and one follows.
    std::vector<RawFrame> frames;
  } cases[] = {{"payload over the limit", {{{kMaxFramePayload + 1, 2, 1, 0, 0, 0}, {}, 0, true}}},
               {"descriptors beyond the announced count", {Bind(2), {{0, 2, 1, 0, 0, 0}, good_text, 1}}},
               {"truncated control message", {Bind(2), {{0, 2, 1, 0, 0, 0}, good_text, kMaxFrameFds + 6}}},
               {"endpoint of the parent's parity never made", {Message(3, 1, good_text)}},
               {"endpoint never announced", {Bind(2), Message(4, 1, good_text)}},
               {"bind request naming the parent's parity", {Bind(3)}},
               {"bind request reusing an id", {Bind(2), Bind(2)}},
               {"bind request without its endpoint list", {BindWithoutList(2)}},
               {"bind request naming an endpoint it does not carry", {Bind(2, {4})}},
               {"carried endpoint of the parent's parity", {Bind(2, {2, 3})}},
               {"carried endpoints out of order", {Bind(4, {4, 2})}},
               {"endpoint list longer than the payload", {{{0, 0, 1, kFrameEndpoints, 0, 0}, {1, 0, 0, 0}}}},
               {"empty endpoint list", {{{0, 0, 1, kFrameEndpoints, 0, 0}, {0, 0, 0, 0}}}},
               {"endpoint the child closed", {Bind(2), {{0, 2, 0, kFrameClose, 0, 0}, {0}}, Message(2, 1, good_text)}},
               {"unknown ordinal", {Bind(2), Message(2, 9, good_text)}},
               {"undecodable payload", {Bind(2), Message(2, 1, {7, 0, 0, 0, 'x'})}},
               {"trailing bytes", {Bind(2), Message(2, 1, {1, 0, 0, 0, 'x', 'y'})}},
               {"unknown control ordinal", {Message(0, 5, {})}},
               {"reply to a request never made", {Bind(2), {{0, 2, 0, kFrameReply, 77, 0}, {}}}}};
  for (const Case& test : cases) {
    // A new executor and connection for every case, since each one ends with its connection
    // broken.
    base::SingleThreadTaskExecutor executor;
    auto [parent_socket, child_socket] = Channel::CreateSocketPair();
    Connection parent(std::move(parent_socket), Connection::Side::kParent);
    RecordingClient client;
    parent.set_bind_handler(base::BindRepeating(
        [](Connection* parent, RecordingClient* client, uint32_t, const std::string&, uint32_t endpoint) {
          parent->AttachEndpoint(endpoint, client);
          return true;
        },
        &parent, &client));
    base::RunLoop run_loop;
    bool broken = false;
    std::string reason;
    parent.set_error_handler(base::BindOnce(
        [](bool* broken_out, std::string* reason_out, base::RepeatingClosure quit, bool broken,
           const std::string& reason) {
          *broken_out = broken;
          *reason_out = reason;
          // Last, after both results are stored for the checks that follow the loop.
          quit.Run();
        },
        &broken, &reason, run_loop.QuitClosure()));
    parent.Start();
    SCOPED_TRACE(test.name);
    for (const RawFrame& frame : test.frames) SendRaw(child_socket.get(), frame);
    // Only the error handler ends this loop, so a frame the parent accepted would show as a test
    // that never finishes, not as a failed check.
    run_loop.Run();
    EXPECT_TRUE(broken) << test.name;
    EXPECT_FALSE(reason.empty()) << test.name;
    EXPECT_FALSE(parent.is_connected()) << test.name;
  }
}

// The other side of the table: well-formed frames from the child are served.
TEST(HostilePeerTest, AWellBehavedChildIsServed) {
  base::SingleThreadTaskExecutor executor;
  auto [parent_socket, child_socket] = Channel::CreateSocketPair();
  Connection parent(std::move(parent_socket), Connection::Side::kParent);
  RecordingClient client;
  parent.set_bind_handler(base::BindRepeating(
      [](Connection* parent, RecordingClient* client, uint32_t, const std::string&, uint32_t endpoint) {
        parent->AttachEndpoint(endpoint, client);
        return true;
      },
      &parent, &client));
  parent.Start();
  base::RunLoop run_loop;
  // Ends the loop at the first message. The bind request before it must therefore have been
  // accepted, or the message would have had no client.
  client.on_message = run_loop.QuitClosure();
  SendRaw(child_socket.get(), Bind(2));
  SendRaw(child_socket.get(), Message(2, 1, TextBytes("fine")));
  run_loop.Run();
  EXPECT_EQ(client.texts, std::vector<std::string>{"fine"});
  EXPECT_TRUE(parent.is_connected());
}

}  // namespace
}  // namespace ipc
