/*
 * Launches real child processes through RenderProcessHost, with a shell script in place of the
 * renderer, and checks what observers hear of each start and end. A recording browser client notes
 * the calls that Init makes to it, while a recording observer gathers the notices that arrive once
 * the test runs the UI thread's loop. Tests that launch a child therefore add the observer, call
 * Init and then run the loop, because observers hear nothing before that. Other cases cover a
 * failed launch, lookup by ID and a host destroyed while its child still runs.
 */
#include "engine/content/browser/render_process_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/run_loop.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/child_process_security_policy.h"
#include "engine/content/browser/content_browser_client.h"
#include "tests/support/child_launch_test.h"

namespace content {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingBrowserClient : public ContentBrowserClient {
 public:
  void OnProcessLaunching(RenderProcessHost* host) override {
    calls.push_back("OnProcessLaunching " + std::to_string(host->GetID()));
  }
  // One switch with a value and one without, so that the argument check in the launch test sees
  // both forms reach the child.
  void AddChildProcessSwitches(base::CommandLine* command_line, int child_process_id) override {
    calls.push_back("AddChildProcessSwitches " + std::to_string(child_process_id));
    command_line->AppendSwitchASCII("child-id", std::to_string(child_process_id));
    command_line->AppendSwitch("extra-switch");
  }
  std::vector<std::string> calls;
};

// Keeps the notices in order together with the thread they came on. Entry i of on_ui belongs to
// entry i of events for "ready" and "exited"; "destroyed" adds nothing to on_ui.
class RecordingObserver : public RenderProcessHostObserver {
 public:
  void OnProcessReady(RenderProcessHost* host) override {
    events.push_back("ready");
    on_ui.push_back(BrowserThread::CurrentlyOn(BrowserThread::UI));
  }
  void OnProcessExited(RenderProcessHost* host, const ChildProcessTerminationInfo& info) override {
    events.push_back("exited");
    on_ui.push_back(BrowserThread::CurrentlyOn(BrowserThread::UI));
    exit_info = info;
    // The closure is null until a test waits for the exit, and a null callback must not be run.
    if (quit_on_exit) quit_on_exit.Run();
  }
  void OnProcessHostDestroyed(RenderProcessHost* host) override {
    events.push_back("destroyed");
    host->RemoveObserver(this);
  }

  std::vector<std::string> events;
  std::vector<bool> on_ui;
  // Stays empty until an exit is told, so that no exit can be told apart from an exit with code 0.
  std::optional<ChildProcessTerminationInfo> exit_info;
  base::RepeatingClosure quit_on_exit;
};

// The main process's side as a renderer launch needs it: the UI thread, a browser client and a child
// executable, here a shell script that writes down its arguments.
class RenderProcessHostTest : public testing_support::ChildLaunchTest<RecordingBrowserClient> {
 protected:
  // Runs the UI thread until `observer` hears of the exit.
  void RunUntilExited(RecordingObserver& observer) { RunUntilQuit(observer.quit_on_exit); }
};

TEST_F(RenderProcessHostTest, LaunchCompletesTheCommandLineOnceAndTheExitReachesObserversLater) {
  UseChildScript("exit 7");
  RenderProcessHost host;
  RecordingObserver observer;
  host.AddObserver(&observer);

  host.Init();
  // Both calls have been made by the time Init returns, and the client hears of the host before it
  // is asked for switches.
  EXPECT_THAT(browser_client_.calls, ElementsAre("OnProcessLaunching " + std::to_string(host.GetID()),
                                                 "AddChildProcessSwitches " + std::to_string(host.GetID())));
  ASSERT_TRUE(host.GetProcess().IsValid());
  // Nothing is told from inside Init: even a child that has ended already is reported by a posted task.
  EXPECT_THAT(observer.events, IsEmpty());

  RunUntilExited(observer);
  EXPECT_THAT(observer.events, ElementsAre("ready", "exited"));
  EXPECT_THAT(observer.on_ui, ElementsAre(true, true));
  ASSERT_TRUE(observer.exit_info);
  EXPECT_EQ(observer.exit_info->status, base::TERMINATION_STATUS_ABNORMAL_TERMINATION);
  EXPECT_EQ(observer.exit_info->exit_code, 7);
  // The host was ready for a while, as the "ready" event shows; the exit takes that back.
  EXPECT_FALSE(host.IsReady());
  // Still the two calls from Init: neither the start nor the exit asks the client for anything
  // more.
  EXPECT_EQ(browser_client_.calls.size(), 2u);

  // The same executable, started directly with its type first, the client's switches behind it and the
  // channel last.
  EXPECT_THAT(ChildArguments(),
              ElementsAre(script_.value(), "--type=renderer", "--child-id=" + std::to_string(host.GetID()),
                          "--extra-switch", "--ipc-channel=3"));
}

TEST_F(RenderProcessHostTest, ExitStatusFollowsTheChildsEnd) {
  struct ExitCase {
    std::string body;
    base::TerminationStatus status;
    int exit_code;
  };
  // In the shell $$ is its own process ID, so the script itself dies of the signal. A signal's
  // death is given as 128 plus its number: SIGKILL is 9, which makes 137. A child that calls exit
  // with 137 is read as a signed byte instead, 137 - 256 = -119, so the two cannot be confused.
  // KILL and TERM count as killed, SEGV as a crash, and "ulimit -c 0" keeps that crash from
  // leaving a core file.
  const ExitCase cases[] = {
      {"exit 0", base::TERMINATION_STATUS_NORMAL_TERMINATION, 0},
      {"exit 3", base::TERMINATION_STATUS_ABNORMAL_TERMINATION, 3},
      {"kill -KILL $$", base::TERMINATION_STATUS_PROCESS_WAS_KILLED, 128 + SIGKILL},
      {"kill -TERM $$", base::TERMINATION_STATUS_PROCESS_WAS_KILLED, 128 + SIGTERM},
      {"ulimit -c 0; kill -SEGV $$", base::TERMINATION_STATUS_PROCESS_CRASHED, 128 + SIGSEGV},
      // The code a signal would give, chosen by the child: still an exit, not a kill. Exit codes are the
      // signed byte the child passed to exit(): 137 reads -119, as exit(-119) would.
      {"exit 137", base::TERMINATION_STATUS_ABNORMAL_TERMINATION, -119},
      {"exit 255", base::TERMINATION_STATUS_ABNORMAL_TERMINATION, -1},
  };
  for (const ExitCase& test_case : cases) {
    SCOPED_TRACE(test_case.body);
    UseChildScript(test_case.body);
    RenderProcessHost host;
    RecordingObserver observer;
    host.AddObserver(&observer);
    host.Init();
    RunUntilExited(observer);
    ASSERT_TRUE(observer.exit_info);
    EXPECT_EQ(observer.exit_info->status, test_case.status);
    EXPECT_EQ(observer.exit_info->exit_code, test_case.exit_code);
  }
}

TEST_F(RenderProcessHostTest, LaunchFailureIsReportedAsAnExit) {
  ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, temp_dir_.GetPath().Append("missing")));
  RenderProcessHost host;
  RecordingObserver observer;
  host.AddObserver(&observer);
  host.Init();
  // The failure is already known when Init returns, yet observers are told through the loop, just
  // as for a child that ran.
  EXPECT_FALSE(host.GetProcess().IsValid());
  EXPECT_THAT(observer.events, IsEmpty());

  RunUntilExited(observer);
  // No "ready" comes first, so an observer cannot count on the two notices arriving as a pair.
  EXPECT_THAT(observer.events, ElementsAre("exited"));
  EXPECT_EQ(observer.exit_info->status, base::TERMINATION_STATUS_LAUNCH_FAILED);
}

// Init is not called here: the registry entry and the policy's grant come with construction and go
// with destruction, whether or not a child was started.
TEST_F(RenderProcessHostTest, RegistryAndPolicyKnowAHostForItsLifetime) {
  UseChildScript("exit 0");
  auto host = std::make_unique<RenderProcessHost>();
  auto other = std::make_unique<RenderProcessHost>();
  const int id = host->GetID();
  EXPECT_NE(id, other->GetID());
  EXPECT_EQ(RenderProcessHost::FromID(id), host.get());
  EXPECT_EQ(RenderProcessHost::FromID(other->GetID()), other.get());
  EXPECT_TRUE(ChildProcessSecurityPolicy::GetInstance()->CanRequestURL(id, "https://example.com/"));

  RecordingObserver observer;
  host->AddObserver(&observer);
  host.reset();
  EXPECT_THAT(observer.events, ElementsAre("destroyed"));
  EXPECT_EQ(RenderProcessHost::FromID(id), nullptr);
  EXPECT_FALSE(ChildProcessSecurityPolicy::GetInstance()->CanRequestURL(id, "https://example.com/"));
  EXPECT_NE(RenderProcessHost::FromID(other->GetID()), nullptr);
}

TEST_F(RenderProcessHostTest, DestroyingTheHostEndsARunningChildWithoutTellingObserversOfAnExit) {
  // With exec, sleep takes over the shell's process. The recorded process ID is then that of sleep
  // itself, and ending it leaves no second process behind.
  UseChildScript("exec sleep 600");
  auto host = std::make_unique<RenderProcessHost>();
  RecordingObserver observer;
  host->AddObserver(&observer);
  host->Init();
  base::RunLoop().RunUntilIdle();  // the launch notice
  ASSERT_TRUE(host->IsReady());
  // Copied now, since the host that knows it is gone before the wait below.
  const base::ProcessId pid = host->GetProcess().Pid();

  host.reset();
  EXPECT_THAT(observer.events, ElementsAre("ready", "destroyed"));
  // The host's end returns at once; the child ends and is reaped soon after.
  while (kill(pid, 0) == 0) usleep(10000);
  // Signal 0 only asks whether the process exists, and a child that has ended but is not yet
  // reaped still does. ESRCH therefore shows that it was reaped too.
  EXPECT_EQ(errno, ESRCH);
  // Gives a late exit notice its chance to arrive; the list must stay as it was.
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(observer.events, ElementsAre("ready", "destroyed"));
}

}  // namespace
}  // namespace content
