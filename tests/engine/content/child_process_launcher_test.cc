#include "engine/content/browser/child_process_launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/process/launch.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/run_loop.h"
#include "engine/content/browser/child_process_reaper.h"
#include "tests/support/child_launch_test.h"

namespace content {
namespace {

class RecordingClient : public ChildProcessLauncher::Client {
 public:
  void OnChildLaunched() override { launched = true; }
  void OnChildExited(const ChildProcessTerminationInfo& info) override {
    exited = info;
    if (quit) quit.Run();
  }
  bool launched = false;
  std::optional<ChildProcessTerminationInfo> exited;
  base::RepeatingClosure quit;
};

std::string ReadAll(base::ScopedFD fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd.get(), buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

class ChildProcessLauncherTest : public testing_support::ChildLaunchTest<ContentBrowserClient> {
 protected:
  // Launches the script `body` with `options`; its standard output goes to a pipe unless the options say
  // otherwise. Returns what it printed; its end is in `client_.exited`.
  std::string Run(const std::string& body, ChildLaunchOptions options = {}) {
    UseChildScript(body);
    if (options.stdout_mode == ChildLaunchOptions::Stdio::kInherit)
      options.stdout_mode = ChildLaunchOptions::Stdio::kPipe;
    client_ = RecordingClient();
    ChildProcessLauncher launcher(ChildProcessLauncher::MakeChildCommandLine("utility"), &client_, options);
    const std::string output = ReadAll(launcher.TakeStdoutPipe());
    RunUntilQuit(client_.quit);
    return output;
  }

  RecordingClient client_;
};

TEST_F(ChildProcessLauncherTest, StandardStreamsPerStream) {
  ChildLaunchOptions options;
  options.stderr_mode = ChildLaunchOptions::Stdio::kIgnore;
  EXPECT_EQ(Run("printf out; readlink /proc/self/fd/2 >&1; printf lost >&2", options), "out/dev/null\n");

  options.stderr_mode = ChildLaunchOptions::Stdio::kInherit;
  char ours[256] = {};
  ASSERT_GT(readlink("/proc/self/fd/2", ours, sizeof ours - 1), 0);
  EXPECT_EQ(Run("readlink /proc/self/fd/2", options), std::string(ours) + "\n");

  // A pipe for standard error too: both read here, apart.
  options.stdout_mode = ChildLaunchOptions::Stdio::kPipe;
  options.stderr_mode = ChildLaunchOptions::Stdio::kPipe;
  UseChildScript("printf to-out; printf to-err >&2");
  RecordingClient client;
  ChildProcessLauncher launcher(ChildProcessLauncher::MakeChildCommandLine("utility"), &client, options);
  EXPECT_EQ(ReadAll(launcher.TakeStdoutPipe()), "to-out");
  EXPECT_EQ(ReadAll(launcher.TakeStderrPipe()), "to-err");
  RunUntilQuit(client.quit);
}

TEST_F(ChildProcessLauncherTest, EnvironmentMapReplacesOnlyWhenNotEmpty) {
  setenv("KESTRANE_LAUNCH_TEST_INHERITED", "yes", 1);
  EXPECT_EQ(Run("printf '%s' \"$KESTRANE_LAUNCH_TEST_INHERITED\""), "yes");
  ChildLaunchOptions options;
  options.environment = {{"ONLY", "1"}, {"ALSO", "two words"}};
  // `env` runs with exactly the child's environment (the shell adds PWD when it is missing: drop it).
  EXPECT_EQ(Run("exec env | grep -v '^PWD=' | sort", options), "ALSO=two words\nONLY=1\n");
  unsetenv("KESTRANE_LAUNCH_TEST_INHERITED");
}

TEST_F(ChildProcessLauncherTest, WorkingDirectoryExtraSwitchesAndDisplayName) {
  ChildLaunchOptions options;
  options.current_directory = temp_dir_.GetPath();
  options.extra_switches = {{"service-name", "test.Echo"}, {"flag", ""}};
  options.display_name = "Echo Service";
  char resolved[PATH_MAX];
  ASSERT_TRUE(realpath(temp_dir_.GetPath().value().c_str(), resolved));
  EXPECT_EQ(Run("pwd -P", options), std::string(resolved) + "\n");
  const std::vector<std::string> arguments = ChildArguments();
  EXPECT_EQ(arguments.at(1), "--type=utility");
  EXPECT_EQ(arguments.at(2), "--service-name=test.Echo");
  EXPECT_EQ(arguments.at(3), "--flag");
  EXPECT_EQ(arguments.at(4), "--display-name=Echo Service");
  EXPECT_EQ(arguments.at(5), "--ipc-channel=3");
}

TEST_F(ChildProcessLauncherTest, OnlyTheStandardStreamsAndTheChannelReachTheChild) {
  // ls opens the directory it lists as the lowest free descriptor: 4, right after the channel.
  EXPECT_EQ(Run("exec ls /proc/self/fd"), "0\n1\n2\n3\n4\n");
  const std::string channel = Run("exec readlink /proc/self/fd/3");
  EXPECT_TRUE(base::StartsWith(channel, "socket:")) << channel;
}

TEST_F(ChildProcessLauncherTest, ExitCodesAreSigned) {
  struct Case {
    const char* body;
    base::TerminationStatus status;
    int exit_code;
  } cases[] = {
      {"exit 0", base::TERMINATION_STATUS_NORMAL_TERMINATION, 0},
      {"exit 3", base::TERMINATION_STATUS_ABNORMAL_TERMINATION, 3},
      {"exit 255", base::TERMINATION_STATUS_ABNORMAL_TERMINATION, -1},  // exit(-1)
  };
  for (const Case& test : cases) {
    Run(test.body);
    ASSERT_TRUE(client_.exited) << test.body;
    EXPECT_EQ(client_.exited->status, test.status) << test.body;
    EXPECT_EQ(client_.exited->exit_code, test.exit_code) << test.body;
  }
}

TEST_F(ChildProcessLauncherTest, TerminateReportsTheRequestedCodeAsKilledAndOnlyOnce) {
  UseChildScript("exec sleep 600");
  RecordingClient client;
  ChildProcessLauncher launcher(ChildProcessLauncher::MakeChildCommandLine("utility"), &client);
  ASSERT_TRUE(launcher.Terminate(0));
  RunUntilQuit(client.quit);
  ASSERT_TRUE(client.exited);
  EXPECT_EQ(client.exited->status, base::TERMINATION_STATUS_PROCESS_WAS_KILLED) << "a kill is never a clean exit";
  EXPECT_EQ(client.exited->exit_code, 0);
  EXPECT_FALSE(launcher.Terminate(0)) << "refused once the end is reported";
}

TEST_F(ChildProcessLauncherTest, DestroyingTheLauncherReturnsAtOnceAndTheChildEndsAfterTheGracePeriod) {
  // The child ignores the request to end.
  UseChildScript("trap '' TERM; while :; do sleep 1; done");
  RecordingClient client;
  auto launcher =
      std::make_unique<ChildProcessLauncher>(ChildProcessLauncher::MakeChildCommandLine("utility"), &client);
  base::RunLoop().RunUntilIdle();
  const base::ProcessId pid = launcher->GetProcess().Pid();
  // Let the shell install its trap before the request comes.
  usleep(200000);
  launcher.reset();
  EXPECT_EQ(kill(pid, 0), 0) << "still running: the launcher did not wait";
  while (kill(pid, 0) == 0) usleep(20000);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(client.exited) << "the launcher's client is not told";
}

TEST(ChildProcessReaperTest, AnIgnoredRequestToEndIsForcedAfterTheGracePeriodAndReported) {
  base::SingleThreadTaskExecutor executor;
  base::Process child = base::LaunchProcess({"/bin/sh", "-c", "trap '' TERM; while :; do sleep 1; done"}, {});
  ASSERT_TRUE(child.IsValid());
  usleep(200000);  // the trap is in place
  bool first_told = false;
  const uint64_t watch = ChildProcessReaper::Get().Watch(
      child.Pid(), base::BindOnce([](bool* told, const ChildProcessTerminationInfo&) { *told = true; }, &first_told));
  std::optional<ChildProcessTerminationInfo> end;
  base::RunLoop run_loop;
  ChildProcessReaper::Get().EndWithGrace(
      watch, base::BindOnce(
                 [](std::optional<ChildProcessTerminationInfo>* out, base::RepeatingClosure quit,
                    const ChildProcessTerminationInfo& info) {
                   *out = info;
                   quit.Run();
                 },
                 &end, run_loop.QuitClosure()));
  run_loop.Run();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, base::TERMINATION_STATUS_PROCESS_WAS_KILLED);
  EXPECT_EQ(end->exit_code, 128 + SIGKILL);
  EXPECT_FALSE(first_told) << "the replaced callback is dropped";
  EXPECT_FALSE(ChildProcessReaper::Get().Terminate(watch, 0)) << "refused after the end";
}

}  // namespace
}  // namespace content
