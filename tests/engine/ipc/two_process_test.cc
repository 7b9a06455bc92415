// The channel between two real processes: this test and tests/engine/ipc/peer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/process/launch.h"
#include "engine/base/process/process.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/channel_switches.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_transport.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"

namespace ipc {
namespace {

using ipc::TestEcho;

// Starts a fresh peer process for each test and holds this side of the channel. The constructor
// makes a socket pair, gives one end to the peer under a fixed descriptor number that it also
// passes on the command line, and runs a Connection on the other end.
class TwoProcessTest : public testing::Test {
 protected:
  TwoProcessTest() {
    // child_socket is a local, so this process closes its copy when the constructor ends. While a
    // copy stayed open here, the death of the peer would not show as the end of the socket.
    auto [parent_socket, child_socket] = Channel::CreateSocketPair();
    base::LaunchOptions options;
    options.fds_to_remap.emplace_back(child_socket.get(), kChildChannelDescriptor);
    peer_ = base::LaunchProcess(
        {IPC_TEST_PEER_PATH, std::string("--") + kChannelSwitch + "=" + std::to_string(kChildChannelDescriptor)},
        options);
    connection_ = std::make_unique<Connection>(std::move(parent_socket), Connection::Side::kParent);
    // Binds a plain pointer to the fixture. That holds because the destructor destroys the
    // connection first, while the counters still exist.
    connection_->set_error_handler(base::BindOnce(
        [](TwoProcessTest* test, bool broken, const std::string&) {
          ++test->connection_errors_;
          test->broken_ = broken;
        },
        this));
    connection_->Start();
  }

  ~TwoProcessTest() override {
    connection_.reset();  // the peer sees the end of the socket and exits
    int code = -1;
    // Comes after the connection is closed. In the other order this would wait for a peer that is
    // itself waiting for the socket to end.
    if (peer_.IsValid()) peer_.WaitForExit(&code);
  }

  void Connect(Remote<TestEcho>& echo) { BindInterface(*connection_, 0, echo.BindNewPipeAndPassReceiver()); }

  // The first member, so it exists before the constructor body makes the Connection and is
  // destroyed after it.
  base::SingleThreadTaskExecutor executor_;
  base::Process peer_;
  std::unique_ptr<Connection> connection_;
  int connection_errors_ = 0;
  bool broken_ = false;
};

TEST_F(TwoProcessTest, TenThousandCallsOverThreeEndpointsKeepSendOrder) {
  ASSERT_TRUE(peer_.IsValid());
  Remote<TestEcho> echoes[3];
  for (Remote<TestEcho>& echo : echoes) Connect(echo);
  std::vector<std::string> replies;
  base::RunLoop run_loop;
  for (int n = 0; n < 10000; ++n) {
    // 7 leaves 1 when divided by 3, so calls go round the endpoints: n = 0, 1, 2, 3 picks 0, 1, 2,
    // 0. Neighbouring calls thus never share an endpoint.
    echoes[(n * 7) % 3]->Ask(std::to_string(n),
                             base::BindOnce(
                                 [](std::vector<std::string>* out, base::RepeatingClosure quit, std::string text) {
                                   out->push_back(text);
                                   if (out->size() == 10000) quit.Run();
                                 },
                                 &replies, run_loop.QuitClosure()));
  }
  run_loop.Run();
  ASSERT_EQ(replies.size(), 10000u);
  // Position n must hold the reply to call n, so order is kept across the three endpoints together
  // and not merely within each one.
  for (int n = 0; n < 10000; ++n) ASSERT_EQ(replies[n], "re:" + std::to_string(n));
}

TEST_F(TwoProcessTest, LargePayloadsArriveByteIdentical) {
  Remote<TestEcho> echo;
  Connect(echo);
  for (size_t size : {size_t{1} << 20, size_t{64} << 20}) {
    std::vector<uint8_t> bytes(size);
    // A scrambled pattern that makes lost, repeated or swapped blocks show up, where a constant
    // fill would hide them. For i = 1 it gives 2654435761 >> 13 = 324027, whose low byte is 187.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    std::vector<uint8_t> echoed;
    base::RunLoop run_loop;
    // Passes a copy, as the original is needed for the comparison below.
    echo->Bytes(bytes, base::BindOnce(
                           [](std::vector<uint8_t>* out, base::RepeatingClosure quit, std::vector<uint8_t> got) {
                             *out = std::move(got);
                             quit.Run();
                           },
                           &echoed, run_loop.QuitClosure()));
    run_loop.Run();
    EXPECT_TRUE(echoed == bytes) << size << " bytes";
  }
}

TEST_F(TwoProcessTest, AFileOpenedHereIsWrittenByThePeer) {
  Remote<TestEcho> echo;
  Connect(echo);
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const std::string path = dir.GetPath().Append("written").value();
  // The peer gets an open descriptor and never sees the path, so the text can only reach the file
  // through the descriptor that was sent.
  echo->WriteTo(base::ScopedFD(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)), "by the peer");
  base::RunLoop run_loop;
  // WriteTo has no reply. This call follows it on the same remote, so an answer here means that
  // the write has already been handled.
  echo->Ask("done?",
            base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
  run_loop.Run();
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(path), &contents));
  EXPECT_EQ(contents, "by the peer");
}

TEST_F(TwoProcessTest, ADataPipeCarriesAMebibyteIntact) {
  Remote<TestEcho> echo;
  Connect(echo);
  std::vector<uint8_t> bytes(1u << 20);
  // The value drifts with the position: i = 1 gives 1, and i = 100 gives 13100 >> 7 = 102. A
  // shifted or missing stretch then fails the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 131) >> 7);
  DataPipeProducerHandle producer;
  DataPipeConsumerHandle consumer;
  ASSERT_EQ(CreateDataPipe(nullptr, producer, consumer), Result::kOk);
  std::vector<uint8_t> drained;
  base::RunLoop run_loop;
  echo->Drain(std::move(consumer),
              base::BindOnce(
                  [](std::vector<uint8_t>* out, base::RepeatingClosure quit, std::vector<uint8_t> got) {
                    *out = std::move(got);
                    quit.Run();
                  },
                  &drained, run_loop.QuitClosure()));
  // Written as the pipe makes room; closing the producer ends the stream.
  size_t offset = 0;
  // The callback keeps its place in offset, outside itself, because it may run many times. It
  // points at locals of this test, which live until the loop below has ended.
  producer.SetWritableCallback(base::BindRepeating(
      [](DataPipeProducerHandle* producer, const std::vector<uint8_t>* bytes, size_t* offset) {
        while (*offset < bytes->size()) {
          size_t written = 0;
          // Any result but kOk, such as a full pipe, leaves the loop, and the next call resumes
          // from offset. A write may also take just part of the span, which is why written is what
          // gets added.
          if (producer->WriteData(std::span<const uint8_t>(*bytes).subspan(*offset), &written) != Result::kOk) return;
          *offset += written;
        }
        producer->reset();
      },
      &producer, &bytes, &offset));
  run_loop.Run();
  EXPECT_EQ(offset, bytes.size());
  EXPECT_TRUE(drained == bytes) << drained.size() << " bytes came";
}

TEST_F(TwoProcessTest, APeerKilledWhileACallWaitsDropsItsCallbackAndDisconnectsOnce) {
  Remote<TestEcho> echo;
  Connect(echo);
  struct Watch {
    int* destroyed;
    // Counts destructions of the callback that owns this object. It is held by unique_ptr, so
    // moving the callback around does not add to the count.
    ~Watch() { ++*destroyed; }
  };
  int destroyed = 0;
  int disconnects = 0;
  base::RunLoop run_loop;
  echo.set_disconnect_handler(base::BindOnce(
      [](int* disconnects, base::RepeatingClosure quit) {
        ++*disconnects;
        quit.Run();
      },
      &disconnects, run_loop.QuitClosure()));
  echo->Hold(base::BindOnce([](std::unique_ptr<Watch>, int32_t) {}, std::make_unique<Watch>(&destroyed)));
  {
    // A full round trip on the same remote. Its answer shows that the peer has already handled
    // Hold, so the kill below hits a call that is truly waiting there.
    base::RunLoop bound;
    echo->Ask("x", base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, bound.QuitClosure()));
    bound.Run();
  }
  EXPECT_EQ(destroyed, 0) << "the peer holds the responder while it lives";
  ASSERT_EQ(kill(peer_.Pid(), SIGKILL), 0);
  // Only the disconnect handler quits this loop. The waiting callback must therefore be gone by
  // the time the disconnect has been reported, as the next line checks.
  run_loop.Run();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(connection_errors_, 1);
  // A killed peer counts as an ended channel, not a broken one.
  EXPECT_FALSE(broken_);
  int code = 0;
  ASSERT_TRUE(peer_.WaitForExit(&code));
  EXPECT_EQ(peer_.termination_signal(), SIGKILL);
}

// An interface the peer does not serve: its bind is refused, and every call on it is dropped there.
class Unserved {
 public:
  class Proxy;
  static constexpr char kName[] = "test.Unserved";
  virtual ~Unserved() = default;
  // Carries three different kinds of end in one call, so a dropped call has to close each of them
  // in its own way.
  virtual void Carry(PendingRemote<TestListener> listener, MessagePortDescriptor port,
                     DataPipeConsumerHandle consumer) = 0;
  using Methods = MethodList<&Unserved::Carry>;
};

class Unserved::Proxy : public InterfaceProxy<Unserved> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Carry(PendingRemote<TestListener> listener, MessagePortDescriptor port,
             DataPipeConsumerHandle consumer) override {
    Post(&Unserved::Carry, std::move(listener), std::move(port), std::move(consumer));
  }
};

class NoListener : public TestListener {
 public:
  void OnEvent(std::string) override {}
};

size_t OpenDescriptorCount() {
  size_t count = 0;
  // Walking the directory opens a descriptor itself, which is counted too. It adds the same to
  // each result, so two counts can still be compared.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A hundred calls that the peer drops: each end they carried hears it, and this process keeps no descriptor
// for any of them (the data pipes' producers stay here, and their pumps must not).
TEST_F(TwoProcessTest, EndsCarriedByCallsThePeerDropsAreClosed) {
  Remote<TestEcho> echo;
  Connect(echo);
  // Also over when the peer goes.
  auto round_trip = [&] {
    if (!echo.is_connected()) return;
    base::RunLoop run_loop;
    // The same closure serves the reply and the disconnect, so losing the peer ends the wait
    // instead of hanging the test.
    echo.set_disconnect_handler(run_loop.QuitClosure());
    echo->Ask("x",
              base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
    run_loop.Run();
    base::RunLoop().RunUntilIdle();
  };
  // Run once before counting, so that descriptors opened by the first use of the channel are
  // already part of the baseline.
  round_trip();
  const size_t before = OpenDescriptorCount();
  // What this process keeps of one call's three pairs. It lives on the heap because the receiver
  // and a handler hold pointers into it, which must stay valid while the vector grows.
  struct Kept {
    NoListener listener;
    // Points at the member above, which must stay declared first so that it outlives the receiver.
    Receiver<TestListener> listener_receiver{&listener};
    bool listener_disconnected = false;
    base::ScopedFD port;
    DataPipeProducerHandle producer;
  };
  std::vector<std::unique_ptr<Kept>> kept;
  for (int i = 0; i < 100; ++i) {
    auto ends = std::make_unique<Kept>();
    Remote<Unserved> unserved;
    BindInterface(*connection_, 0, unserved.BindNewPipeAndPassReceiver());
    auto [sent_port, kept_port] = MessagePortDescriptor::CreatePair();
    // Takes the bare descriptor out of the port, so that the end of the other side can be read
    // with recv below.
    ends->port = kept_port.TakeHandleToEntangle();
    DataPipeConsumerHandle consumer;
    ASSERT_EQ(CreateDataPipe(nullptr, ends->producer, consumer), Result::kOk);
    unserved->Carry(ends->listener_receiver.BindNewPipeAndPassRemote(), std::move(sent_port), std::move(consumer));
    ends->listener_receiver.set_disconnect_handler(
        base::BindOnce([](bool* disconnected) { *disconnected = true; }, &ends->listener_disconnected));
    kept.push_back(std::move(ends));
  }
  // The first answer shows that the peer has got past the hundred calls sent before it. The second
  // gives what those calls set off time to arrive here.
  round_trip();
  round_trip();
  int listeners_told = 0, ports_ended = 0, consumers_gone = 0;
  for (auto& ends : kept) {
    listeners_told += ends->listener_disconnected;
    char byte;
    // recv returns 0 only when the other end is closed. An open but quiet socket gives -1 at once
    // because of MSG_DONTWAIT, and is not counted.
    ports_ended += recv(ends->port.get(), &byte, 1, MSG_DONTWAIT) == 0;
    // This descriptor is the test's own, so it has to go before the final count. The producers are
    // left in place on purpose.
    ends->port.reset();
    const uint8_t data = 1;
    size_t written = 0;
    // A write fails with this result when the consumer is gone. Were it still held somewhere, the
    // byte would be accepted and the pipe not counted.
    consumers_gone +=
        ends->producer.WriteData(std::span<const uint8_t>(&data, 1), &written) == Result::kFailedPrecondition;
  }
  EXPECT_EQ(listeners_told, 100);
  EXPECT_EQ(ports_ended, 100);
  EXPECT_EQ(consumers_gone, 100);
  // kept is still alive here with its hundred producers, so an equal count means that they hold no
  // descriptor once their consumers are gone.
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_TRUE(echo.is_connected());
  EXPECT_EQ(connection_errors_, 0);
}

}  // namespace
}  // namespace ipc

namespace ipc {
namespace {

// A port made in one peer goes through this process to a second peer; the two then talk over it directly.
TEST(TwoPeersTest, APortMadeInOnePeerReachesAnotherThroughThisProcess) {
  base::SingleThreadTaskExecutor executor;
  // One peer process with its channel and an echo remote bound on it. Unlike the fixture above, it
  // can be made twice in one test.
  struct Peer {
    Peer() {
      auto [parent_socket, child_socket] = Channel::CreateSocketPair();
      base::LaunchOptions options;
      options.fds_to_remap.emplace_back(child_socket.get(), kChildChannelDescriptor);
      process = base::LaunchProcess(
          {IPC_TEST_PEER_PATH, std::string("--") + kChannelSwitch + "=" + std::to_string(kChildChannelDescriptor)},
          options);
      connection = std::make_unique<Connection>(std::move(parent_socket), Connection::Side::kParent);
      connection->Start();
      BindInterface(*connection, 0, echo.BindNewPipeAndPassReceiver());
    }
    ~Peer() {
      // Lets go of the remote, then the channel, and waits last: the peer exits only once its
      // channel has ended.
      echo.reset();
      connection.reset();
      int code = 0;
      process.WaitForExit(&code);
    }
    base::Process process;
    std::unique_ptr<Connection> connection;
    Remote<TestEcho> echo;
  };
  // Declared after the executor, so both are torn down while it still exists.
  Peer a, b;
  MessagePortDescriptor from_a;
  {
    base::RunLoop run_loop;
    a.echo->MakePort(base::BindOnce(
        [](MessagePortDescriptor* out, base::RepeatingClosure quit, MessagePortDescriptor port) {
          *out = std::move(port);
          quit.Run();
        },
        &from_a, run_loop.QuitClosure()));
    run_loop.Run();
  }
  ASSERT_TRUE(from_a.IsValid());
  // Moves the only handle held here into the second peer. This process keeps no end of the port,
  // so it cannot be relaying what follows.
  b.echo->EchoOn(std::move(from_a));
  std::vector<std::string> echoed;
  base::RunLoop run_loop;
  // Goes to a different process than EchoOn, so the first numbers may be sent before the other
  // peer listens. They must still be echoed, without loss.
  a.echo->SendNumbered(
      1000, base::BindOnce(
                [](std::vector<std::string>* out, base::RepeatingClosure quit, std::vector<std::string> got) {
                  *out = std::move(got);
                  quit.Run();
                },
                &echoed, run_loop.QuitClosure()));
  run_loop.Run();
  ASSERT_EQ(echoed.size(), 1000u);
  // The prefix is added by the second peer and the list is returned by the first, so each entry
  // proves a trip both ways, in order.
  for (int n = 0; n < 1000; ++n) ASSERT_EQ(echoed[n], "echo " + std::to_string(n));
}

}  // namespace
}  // namespace ipc
