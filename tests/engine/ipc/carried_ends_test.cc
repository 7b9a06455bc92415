// What a call carries (pipe ends, message ports, data pipes) when the call never reaches an implementation:
// its frame is dropped on the far side, or the call is still queued when its way out goes. Each carried end
// is closed, so that whoever holds its other end hears it.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"

namespace ipc {
namespace {

size_t OpenDescriptorCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class SilentListener : public TestListener {
 public:
  void OnEvent(std::string) override {}
};

// One of each kind of end a call can carry, sent in four calls; the test keeps the other ends.
class CarriedEnds {
 public:
  CarriedEnds() {
    auto [sent, kept] = MessagePortDescriptor::CreatePair();
    port_ = std::move(sent);
    kept_port_ = kept.TakeHandleToEntangle();
    CHECK(CreateDataPipe(nullptr, producer_, consumer_) == Result::kOk);
    adopted_receiver_ = adopted_.BindNewPipeAndPassReceiver();
    adopted_->Say("waits in the adopted pipe");  // leaves behind the call that carries the pipe
  }

  void SendTo(Remote<TestEcho>& echo) {
    echo->Subscribe(listener_receiver_.BindNewPipeAndPassRemote(), 1);
    listener_receiver_.set_disconnect_handler(
        base::BindOnce([](bool* disconnected) { *disconnected = true; }, &listener_disconnected_));
    echo->EchoOn(std::move(port_));
    echo->Adopt(std::move(adopted_receiver_));
    echo->Drain(std::move(consumer_), base::BindOnce([](std::vector<uint8_t>) {}));
  }

  // What the test holds of each end has heard that the other end is gone.
  void ExpectEveryEndClosed() {
    EXPECT_TRUE(listener_disconnected_) << "the listener heard nothing";
    char byte;
    EXPECT_EQ(recv(kept_port_.get(), &byte, 1, MSG_DONTWAIT), 0) << "the port's peer is still open";
    EXPECT_FALSE(adopted_.is_connected()) << "the adopted pipe's remote heard nothing";
    EXPECT_TRUE(ProducerHearsTheConsumerWent()) << "the data pipe's consumer is still open";
  }

  // At once, or at its next write at the latest: a pump in the middle hears only then that its own consumer
  // went, as it would with a live one.
  bool ProducerHearsTheConsumerWent() {
    const uint8_t data = 1;
    size_t written = 0;
    if (producer_.WriteData(std::span<const uint8_t>(&data, 1), &written) == Result::kFailedPrecondition) return true;
    for (int i = 0; i < 3; ++i) base::RunLoop().RunUntilIdle();
    return producer_.WriteData(std::span<const uint8_t>(&data, 1), &written) == Result::kFailedPrecondition;
  }

  // The only end of the test's with a descriptor of its own.
  void CloseKeptPort() { kept_port_.reset(); }

 private:
  SilentListener listener_;
  Receiver<TestListener> listener_receiver_{&listener_};
  bool listener_disconnected_ = false;
  MessagePortDescriptor port_;
  base::ScopedFD kept_port_;
  Remote<TestEcho> adopted_;
  PendingReceiver<TestEcho> adopted_receiver_;
  DataPipeProducerHandle producer_;
  DataPipeConsumerHandle consumer_;
};

// Two connections over one socket pair in this process; the child serves test.Echo as `bind_` says.
// Public: the table's cases drive it.
class CarriedEndsTest : public testing::Test {
 public:
  // kServeAlone binds the endpoint to `alone_`, which the test may pause or reset.
  enum class Bind { kServe, kServeAlone, kRefuse, kKeepUnattached };

  CarriedEndsTest() {
    auto [parent_socket, child_socket] = Channel::CreateSocketPair();
    parent_ = std::make_unique<Connection>(std::move(parent_socket), Connection::Side::kParent);
    child_ = std::make_unique<Connection>(std::move(child_socket), Connection::Side::kChild);
    child_->set_bind_handler(base::BindRepeating(&CarriedEndsTest::OnBind, base::Unretained(this)));
    for (Connection* connection : {parent_.get(), child_.get()}) {
      connection->set_error_handler(base::BindOnce(
          [](CarriedEndsTest* test, bool, const std::string& reason) {
            test->ended_ += "ended: " + reason + "; ";
            if (test->quit_) test->quit_.Run();
          },
          this));
    }
    parent_->Start();
    child_->Start();
    BindInterface(*parent_, 0, served_.BindNewPipeAndPassReceiver());
    RoundTrip();
  }

  bool OnBind(uint32_t, const std::string& name, uint32_t endpoint) {
    if (name != TestEcho::kName) return false;
    switch (bind_) {
      case Bind::kServe:
        receivers_.Add(&impl_, TakeReceiver<TestEcho>(*child_, endpoint));
        return true;
      case Bind::kServeAlone:
        alone_ = std::make_unique<Receiver<TestEcho>>(&impl_, TakeReceiver<TestEcho>(*child_, endpoint));
        return true;
      case Bind::kRefuse:
        return false;
      case Bind::kKeepUnattached:
        unattached_ = endpoint;  // its frames wait for a client
        return true;
    }
    return false;
  }

  // Through the served pipe: everything sent before has been read on both sides, and what the child sent
  // back meanwhile has been read here.
  // Also returns when a connection ends.
  void RoundTrip() {
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    served_->Ask("x",
                 base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, run_loop.QuitClosure()));
    if (ended_.empty()) run_loop.Run();
    quit_.Reset();
    base::RunLoop().RunUntilIdle();
  }

  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<Connection> parent_;
  std::unique_ptr<Connection> child_;
  TestEchoImpl impl_;
  ReceiverSet<TestEcho> receivers_;
  std::unique_ptr<Receiver<TestEcho>> alone_;
  Bind bind_ = Bind::kServe;
  std::optional<uint32_t> unattached_;
  Remote<TestEcho> served_;
  std::string ended_;  // why a connection ended, if one did
  base::RepeatingClosure quit_;
};

// The calls reach the child's connection after the pipe they travel on is gone there, in each way it can go.
TEST_F(CarriedEndsTest, EndsCarriedByCallsThatTheFarSideDropsAreClosed) {
  struct Case {
    const char* name;
    Bind bind;
    // Sends the calls on `gone`, whose far end is then gone or goes.
    void (*send)(CarriedEndsTest& test, Remote<TestEcho>& gone, CarriedEnds& ends);
  } cases[] = {
      {"the bind was refused", Bind::kRefuse,
       [](CarriedEndsTest&, Remote<TestEcho>& gone, CarriedEnds& ends) { ends.SendTo(gone); }},
      {"closed while its calls waited for a client", Bind::kKeepUnattached,
       [](CarriedEndsTest& test, Remote<TestEcho>& gone, CarriedEnds& ends) {
         ends.SendTo(gone);
         test.RoundTrip();
         ASSERT_TRUE(test.unattached_.has_value());
         test.child_->CloseEndpoint(*test.unattached_);
       }},
      {"the receiver closed before they came", Bind::kServeAlone,
       [](CarriedEndsTest& test, Remote<TestEcho>& gone, CarriedEnds& ends) {
         base::RunLoop bound;
         gone->Ask("bound?",
                   base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, bound.QuitClosure()));
         bound.Run();
         test.alone_.reset();  // its close is posted; the calls below are on the wire at once
         ends.SendTo(gone);
       }},
      {"the receiver went while it held them", Bind::kServeAlone,
       [](CarriedEndsTest& test, Remote<TestEcho>& gone, CarriedEnds& ends) {
         test.RoundTrip();
         ASSERT_TRUE(test.alone_);
         test.alone_->Pause();
         ends.SendTo(gone);
         test.RoundTrip();
         test.alone_.reset();
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    bind_ = test.bind;
    Remote<TestEcho> gone;
    BindInterface(*parent_, 0, gone.BindNewPipeAndPassReceiver());
    CarriedEnds ends;
    test.send(*this, gone, ends);
    RoundTrip();
    RoundTrip();
    bind_ = Bind::kServe;
    ends.ExpectEveryEndClosed();
    EXPECT_EQ(ended_, "");
    if (!ended_.empty()) return;
  }
}

// Dropping calls leaves nothing open behind: a hundred of them, and the descriptor count is where it was.
TEST_F(CarriedEndsTest, AHundredDroppedCallsLeaveNoDescriptorOpen) {
  bind_ = Bind::kRefuse;
  const size_t before = OpenDescriptorCount();
  std::vector<std::unique_ptr<CarriedEnds>> all;
  for (int i = 0; i < 100; ++i) {
    Remote<TestEcho> gone;
    BindInterface(*parent_, 0, gone.BindNewPipeAndPassReceiver());
    all.push_back(std::make_unique<CarriedEnds>());
    all.back()->SendTo(gone);
  }
  RoundTrip();
  RoundTrip();
  // The data pipes' producers stay with the test: closing them would end their pumps in any case.
  for (auto& ends : all) ends->CloseKeptPort();
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_EQ(ended_, "");
}

// Calls made before their pipe left, still queued when the connection they were to leave on is torn down.
TEST_F(CarriedEndsTest, EndsCarriedByCallsStillQueuedWhenTheConnectionGoesAreClosed) {
  Remote<TestEcho> queued;
  PendingReceiver<TestEcho> receiver = queued.BindNewPipeAndPassReceiver();
  CarriedEnds ends;
  ends.SendTo(queued);
  BindInterface(*parent_, 0, std::move(receiver));  // the calls are written out by a task, later
  served_.reset();
  parent_.reset();
  base::RunLoop().RunUntilIdle();
  ends.ExpectEveryEndClosed();
  EXPECT_FALSE(queued.is_connected());
}

}  // namespace
}  // namespace ipc
