// The page-process interfaces carry every argument across a connection, in sending order.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "src/common/page_ipc/browser_api.h"
#include "src/common/page_ipc/renderer_api.h"

namespace page_ipc {
namespace {

// Builds a message from raw bytes and stamps it with this process's token. Both ends of the
// connection live in the same process, so the receiving side can compare the token with its own.
ipc::CloneableMessage Clone(std::vector<uint8_t> bytes) {
  ipc::CloneableMessage message;
  message.TakeBytes(std::move(bytes));
  message.sender_token = ipc::ProcessSenderToken();
  return message;
}

// Copies the bytes, so the result stays usable after the message is gone.
std::vector<uint8_t> Bytes(const ipc::CloneableMessage& message) {
  return {message.encoded_message.begin(), message.encoded_message.end()};
}

// Writes down each incoming call as one line of text: Message(true, "first", {1, 2}) becomes
// "message internal first 1 2". Methods with a reply answer with fixed bytes that differ from one
// another, so a test can tell whose answer it received.
class RecordingBrowserApi : public BrowserApi {
 public:
  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override {
    Record("message", internal, channel, arguments);
  }
  void Invoke(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override {
    Record("invoke", internal, channel, arguments);
    // Record has already run `on_call` by now, so a loop stopped from there can end before this
    // answer reaches the caller.
    std::move(reply).Run(Clone({9, 8, 7}));
  }
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override {
    Record("post", false, channel, message);
    // The message dies with this call, so the ports are moved out to stay open for the test. A
    // later post replaces them.
    ports = std::move(message.ports);
  }
  void MessageSync(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override {
    Record("sync", internal, channel, arguments);
    std::move(reply).Run(Clone({6}));
  }
  void MessageHost(std::string channel, ipc::CloneableMessage arguments) override {
    Record("host", false, channel, arguments);
  }

  std::vector<std::string> calls;
  std::vector<ipc::MessagePortDescriptor> ports;
  // Runs after the call's line has been stored, so it can rely on `calls` being up to date. It may
  // be left null.
  base::RepeatingClosure on_call;

 private:
  // Kinds without an internal flag of their own pass false.
  void Record(const char* kind, bool internal, const std::string& channel, const ipc::CloneableMessage& arguments) {
    std::string call = std::string(kind) + (internal ? " internal " : " ") + channel;
    for (uint8_t byte : Bytes(arguments)) call += " " + std::to_string(byte);
    // A token that did not survive the transfer changes the recorded line and so fails the
    // comparison in the test.
    if (arguments.sender_token != ipc::ProcessSenderToken()) call += " (foreign token)";
    calls.push_back(std::move(call));
    if (on_call) on_call.Run();
  }
};

// Keeps only the byte and port counts: Message with three bytes on "hello" gives "message hello
// 3".
class RecordingRendererApi : public RendererApi {
 public:
  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override {
    calls.push_back((internal ? "message internal " : "message ") + channel + " " +
                    std::to_string(Bytes(arguments).size()));
  }
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override {
    calls.push_back("post " + channel + " " + std::to_string(message.ports.size()));
  }
  // Writes through the descriptor that came with the call, which shows that it is still open and
  // writable on this side. The reply is true only if all 8 characters were written; the
  // terminating zero is left out.
  void TakeHeapSnapshot(base::ScopedFD file, base::OnceCallback<void(bool)> reply) override {
    constexpr char kSnapshot[] = "snapshot";
    std::move(reply).Run(write(file.get(), kSnapshot, sizeof(kSnapshot) - 1) == sizeof(kSnapshot) - 1);
  }
  std::vector<std::string> calls;
};

// One connection as between the main process (parent) and a renderer (child); each interface's receiver is
// on the side that serves it.
class PageIpcInterfacesTest : public testing::Test {
 protected:
  PageIpcInterfacesTest() {
    auto [parent_socket, child_socket] = ipc::Channel::CreateSocketPair();
    parent_ = std::make_unique<ipc::Connection>(std::move(parent_socket), ipc::Connection::Side::kParent);
    child_ = std::make_unique<ipc::Connection>(std::move(child_socket), ipc::Connection::Side::kChild);
    // Set before Start, so that no bind request can arrive while there is no handler. The raw
    // `this` is fine as long as the fixture owns `child_`.
    child_->set_bind_handler(base::BindRepeating(
        [](PageIpcInterfacesTest* test, uint32_t, const std::string& name, uint32_t endpoint) {
          if (name == BrowserApi::kName) {
            test->browser_receiver_.Bind(ipc::TakeReceiver<BrowserApi>(*test->child_, endpoint));
          } else if (name == RendererApi::kName) {
            test->renderer_receiver_.Bind(ipc::TakeReceiver<RendererApi>(*test->child_, endpoint));
          } else {
            // Tells the connection that no interface of this name is served here.
            return false;
          }
          return true;
        },
        this));
    parent_->Start();
    child_->Start();
    // The remotes can be used from here on. The calls reach the implementations only when a test
    // runs the loop, by which time the child has handled the bind requests sent ahead of them.
    ipc::BindInterface(*parent_, 0, browser_.BindNewPipeAndPassReceiver());
    ipc::BindInterface(*parent_, 0, renderer_.BindNewPipeAndPassReceiver());
  }

  // The order of the members matters, as they are destroyed in reverse. The executor outlives
  // everything that uses its loop, the implementations outlive the receivers that point to them,
  // and remotes and receivers go before the connections.
  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<ipc::Connection> parent_;
  std::unique_ptr<ipc::Connection> child_;
  RecordingBrowserApi browser_impl_;
  RecordingRendererApi renderer_impl_;
  ipc::Receiver<BrowserApi> browser_receiver_{&browser_impl_};
  ipc::Receiver<RendererApi> renderer_receiver_{&renderer_impl_};
  ipc::Remote<BrowserApi> browser_;
  ipc::Remote<RendererApi> renderer_;
};

TEST_F(PageIpcInterfacesTest, BrowserCallsArriveInSendingOrderWithTheirAnswers) {
  std::vector<std::vector<uint8_t>> answers;
  base::RunLoop run_loop;
  // Captures nothing, so it can be bound; the list is passed as a pointer instead and must outlive
  // both answers.
  auto keep = [](std::vector<std::vector<uint8_t>>* answers, ipc::CloneableMessage answer) {
    answers->push_back(Bytes(answer));
  };
  browser_->Message(true, "first", Clone({1, 2}));
  browser_->Invoke(false, "second", Clone({3}), base::BindOnce(keep, &answers));
  ipc::TransferableMessage posted;
  posted.TakeBytes({4});
  posted.sender_token = ipc::ProcessSenderToken();
  auto [port, other_end] = ipc::MessagePortDescriptor::CreatePair();
  // Noted before the port is moved into the message, to recognise it again on the other side.
  const base::UnguessableToken port_id = port.id();
  posted.ports.push_back(std::move(port));
  browser_->ReceivePostMessage("third", std::move(posted));
  // Used with a callback, this call does not block here, so "fifth" is sent before any answer is
  // in.
  browser_->MessageSync(true, "fourth", Clone({}), base::BindOnce(keep, &answers));
  browser_->MessageHost("fifth", Clone({5}));
  // Setting this after the five calls is early enough, because they are delivered only once the
  // loop below runs.
  browser_impl_.on_call = base::BindRepeating(
      [](RecordingBrowserApi* impl, base::RepeatingClosure quit) {
        if (impl->calls.size() == 5) quit.Run();
      },
      &browser_impl_, run_loop.QuitClosure());
  run_loop.Run();
  // The empty body of "fourth" adds no numbers after the channel.
  EXPECT_EQ(browser_impl_.calls, (std::vector<std::string>{"message internal first 1 2", "invoke second 3",
                                                           "post third 4", "sync internal fourth", "host fifth 5"}));
  ASSERT_EQ(browser_impl_.ports.size(), 1u);
  EXPECT_EQ(browser_impl_.ports[0].id(), port_id);
  EXPECT_TRUE(browser_impl_.ports[0].IsValid());

  // The first loop stops inside the fifth call, when answers may still be on their way. A further
  // call keeps the connection going until it arrives, and the idle run then delivers what is left.
  base::RunLoop replies;
  browser_->Message(false, "flush", Clone({}));
  // The earlier callback has to be replaced: with the sixth call the count is past 5, so it would
  // never quit.
  browser_impl_.on_call = replies.QuitClosure();
  replies.Run();
  base::RunLoop().RunUntilIdle();
  // The answers come back in the order of their calls, Invoke before MessageSync.
  EXPECT_EQ(answers, (std::vector<std::vector<uint8_t>>{{9, 8, 7}, {6}}));
}

TEST_F(PageIpcInterfacesTest, RendererCallsCarryPortsAndAnOpenFile) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().Append("heap");
  // The descriptor is given away below, so `path` is kept to read the file back.
  base::ScopedFD file(open(path.value().c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600));
  ASSERT_TRUE(file.is_valid());

  renderer_->Message(false, "hello", Clone({1, 2, 3}));
  ipc::TransferableMessage posted;
  posted.sender_token = ipc::ProcessSenderToken();
  // The other ends stay in local variables, so neither pair loses its far side while the message
  // is under way.
  auto [first, first_other] = ipc::MessagePortDescriptor::CreatePair();
  auto [second, second_other] = ipc::MessagePortDescriptor::CreatePair();
  posted.ports.push_back(std::move(first));
  posted.ports.push_back(std::move(second));
  renderer_->ReceivePostMessage("ports", std::move(posted));
  base::RunLoop run_loop;
  bool written = false;
  // Sent last on the same connection, so its reply shows that the two calls before it have arrived
  // as well. That is why one loop is enough for the whole test.
  renderer_->TakeHeapSnapshot(std::move(file), base::BindOnce(
                                                   [](bool* written, base::RepeatingClosure quit, bool result) {
                                                     *written = result;
                                                     quit.Run();
                                                   },
                                                   &written, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(renderer_impl_.calls, (std::vector<std::string>{"message hello 3", "post ports 2"}));
  EXPECT_TRUE(written);
  std::string contents;
  // Read only after the reply, since the other side writes the file before it answers.
  ASSERT_TRUE(base::ReadFileToString(path, &contents));
  EXPECT_EQ(contents, "snapshot");
}

}  // namespace
}  // namespace page_ipc
