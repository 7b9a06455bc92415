#include "engine/content/browser/child_process_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/content/browser/child_process_launcher.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"
#include "tests/support/child_launch_test.h"

namespace content {
namespace {

// One child of tests/engine/content/child, with its launcher and channel.
class TestChild : public ChildProcessLauncher::Client {
 public:
  explicit TestChild(const std::string& misbehave = "") {
    ChildLaunchOptions options;
    if (!misbehave.empty()) options.extra_switches = {{"misbehave", misbehave}};
    base::CommandLine command_line{base::FilePath(CONTENT_TEST_CHILD_PATH)};
    command_line.AppendSwitchASCII("type", "utility");
    launcher = std::make_unique<ChildProcessLauncher>(command_line, this, options);
    channel = std::make_unique<ChildProcessChannel>(
        launcher->TakeChannel(), launcher.get(),
        base::BindRepeating([](TestChild* child, base::ProcessId pid) { child->hello = pid; }, this));
  }
  ~TestChild() override {
    channel.reset();
    launcher.reset();
  }

  void OnChildLaunched() override {}
  void OnChildExited(const ChildProcessTerminationInfo& info) override {
    ++ends;
    end = info;
    if (on_end) on_end.Run();
  }

  std::string Ask(const std::string& text) {
    if (!echo.is_bound()) ipc::BindInterface(channel->connection(), 0, echo.BindNewPipeAndPassReceiver());
    std::string answer;
    base::RunLoop run_loop;
    echo->Ask(text, base::BindOnce(
                        [](std::string* out, base::RepeatingClosure quit, std::string reply) {
                          *out = reply;
                          quit.Run();
                        },
                        &answer, run_loop.QuitClosure()));
    run_loop.Run();
    return answer;
  }

  void RunUntilEnded() {
    if (ends > 0) return;
    base::RunLoop run_loop;
    on_end = run_loop.QuitClosure();
    run_loop.Run();
    on_end.Reset();
  }

  std::unique_ptr<ChildProcessLauncher> launcher;
  std::unique_ptr<ChildProcessChannel> channel;
  ipc::Remote<ipc::TestEcho> echo;
  std::optional<base::ProcessId> hello;
  int ends = 0;
  std::optional<ChildProcessTerminationInfo> end;
  base::RepeatingClosure on_end;
};

// An interface no child serves.
class Unknown {
 public:
  class Proxy;
  static constexpr char kName[] = "test.Unknown";
  virtual ~Unknown() = default;
  virtual void Nothing() = 0;
  using Methods = ipc::MethodList<&Unknown::Nothing>;
};

class Unknown::Proxy : public ipc::InterfaceProxy<Unknown> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Nothing() override { Post(&Unknown::Nothing); }
};

using ChildProcessChannelTest = testing_support::ChildLaunchTest<ContentBrowserClient>;

TEST_F(ChildProcessChannelTest, AChildSaysHelloServesByNameAndEndsCleanlyOnShutdown) {
  TestChild child;
  EXPECT_EQ(child.Ask("ping"), "re:ping");
  ASSERT_TRUE(child.hello.has_value()) << "Hello comes before any answer";
  EXPECT_EQ(*child.hello, child.launcher->GetProcess().Pid());
  child.channel->SendShutdown();
  child.RunUntilEnded();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(child.ends, 1);
  EXPECT_EQ(child.end->status, base::TERMINATION_STATUS_NORMAL_TERMINATION);
  EXPECT_EQ(child.end->exit_code, 0);
}

TEST_F(ChildProcessChannelTest, AnUnknownInterfaceIsRefusedAndTheChildStaysServed) {
  TestChild child;
  ipc::Remote<Unknown> refused;
  base::RunLoop run_loop;
  refused.set_disconnect_handler(run_loop.QuitClosure());
  ipc::BindInterface(child.channel->connection(), 0, refused.BindNewPipeAndPassReceiver());
  run_loop.Run();
  EXPECT_EQ(child.Ask("still"), "re:still");
}

TEST_F(ChildProcessChannelTest, AChildThatBreaksTheRulesIsEndedWhileAnotherIsStillServed) {
  TestChild good;
  for (const char* how : {"cap", "fd-lie", "parity", "ordinal", "truncation"}) {
    SCOPED_TRACE(how);
    TestChild bad(how);
    bad.RunUntilEnded();
    EXPECT_EQ(bad.end->status, base::TERMINATION_STATUS_PROCESS_WAS_KILLED);
    EXPECT_EQ(bad.end->exit_code, ChildProcessChannel::kBrokenChannelExitCode);
    EXPECT_EQ(good.Ask(how), std::string("re:") + how);
  }
}

}  // namespace
}  // namespace content
