// Clones that went to another process and came back read as the values they were: the bytes cross the
// channel unchanged.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/process/launch.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/channel_switches.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"
#include "src/binding/structured_clone.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// Starts a peer process on one end of a socket pair and binds the echo interface over the other
// end, so that Echo can send a clone out and read back what returns.
class ClonedValuesAcrossProcessesTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    auto [parent_socket, child_socket] = ipc::Channel::CreateSocketPair();
    base::LaunchOptions options;
    // The child gets its end of the pair under the descriptor number that the switch below tells
    // it, so the two must stay the same.
    options.fds_to_remap.emplace_back(child_socket.get(), ipc::kChildChannelDescriptor);
    peer_ = base::LaunchProcess({IPC_TEST_PEER_PATH, std::string("--") + ipc::kChannelSwitch + "=" +
                                                         std::to_string(ipc::kChildChannelDescriptor)},
                                options);
    ASSERT_TRUE(peer_.IsValid());
    connection_ = std::make_unique<ipc::Connection>(std::move(parent_socket), ipc::Connection::Side::kParent);
    connection_->Start();
    ipc::BindInterface(*connection_, 0, echo_.BindNewPipeAndPassReceiver());
  }
  void TearDown() override {
    // The remote goes before the connection it is bound to, and both go before the wait: a peer
    // that serves until its channel closes would otherwise never exit.
    echo_.reset();
    connection_.reset();
    int code = 0;
    // TearDown also runs after a failed SetUp, when there may be no process to wait for.
    if (peer_.IsValid()) peer_.WaitForExit(&code);
    BindingTest::TearDown();
  }

  // The value of `source` after a trip through the peer, as the global `copy`.
  void Echo(const std::string& source) {
    ipc::CloneableMessage message;
    ASSERT_TRUE(SerializeValue(isolate(), Run(source).ToLocalChecked(), &message));
    ipc::CloneableMessage echoed;
    base::RunLoop run_loop;
    // The reply writes to locals of this function by pointer, which holds because Run below does
    // not return until the reply has quit the loop.
    echo_->EchoClone(std::move(message),
                     base::BindOnce(
                         [](ipc::CloneableMessage* out, base::RepeatingClosure quit, ipc::CloneableMessage got) {
                           *out = std::move(got);
                           quit.Run();
                         },
                         &echoed, run_loop.QuitClosure()));
    run_loop.Run();
    EXPECT_EQ(echoed.sender_token, ipc::ProcessSenderToken()) << "the token is the sender's, carried unchanged";
    SetGlobal("copy", DeserializeValue(isolate(), echoed));
  }

  // Declared first, so it is destroyed last, after the connection and the remote that work on its
  // thread.
  base::SingleThreadTaskExecutor executor_;
  base::Process peer_;
  std::unique_ptr<ipc::Connection> connection_;
  ipc::Remote<ipc::TestEcho> echo_;
};

TEST_F(ClonedValuesAcrossProcessesTest, EveryKindComesBackEqual) {
  // The typed array views bytes 2 to 5 of a six-byte buffer, so its first element joins bytes 2
  // and 3 into 0x0302 on a little-endian machine. The sparse array has length 101 with two
  // elements, and self makes the value a cycle.
  Echo(R"((() => {
    const sparse = []; sparse[3] = 's'; sparse[100] = 't';
    const value = {
      map: new Map([[1, 'a'], ['k', {x: 1}]]), set: new Set([1, 'b']), date: new Date(86400000),
      regexp: /a+b/gi, big: 123456789012345678901234567890n,
      typed: new Uint16Array(new Uint8Array([0, 1, 2, 3, 4, 5]).buffer, 2, 2), sparse,
    };
    value.self = value;
    return value;
  })())");
  // Besides the contents this checks what a plain copy would lose: the view's offset, the holes of
  // the sparse array and the cycle, which must lead to the copy itself.
  EXPECT_TRUE(RunToBool(
      "copy.map instanceof Map && copy.map.get(1) === 'a' && copy.map.get('k').x === 1 &&"
      "copy.set instanceof Set && copy.set.has('b') && copy.set.size === 2 &&"
      "copy.date instanceof Date && copy.date.getTime() === 86400000 &&"
      "copy.regexp instanceof RegExp && copy.regexp.source === 'a+b' && copy.regexp.flags === 'gi' &&"
      "copy.big === 123456789012345678901234567890n &&"
      "copy.typed instanceof Uint16Array && copy.typed.byteOffset === 2 && copy.typed[0] === 0x0302 &&"
      "copy.sparse.length === 101 && !(0 in copy.sparse) && copy.sparse[3] === 's' && copy.sparse[100] === 't' &&"
      "copy.self === copy"));
}

}  // namespace
}  // namespace binding
