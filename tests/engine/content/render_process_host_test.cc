#include "engine/content/render_process_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/command_line.h"
#include "engine/base/file_util.h"
#include "engine/base/path_service.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/string_split.h"
#include "engine/content/browser_thread.h"
#include "engine/content/child_process_security_policy.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"

namespace content {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingBrowserClient : public ContentBrowserClient {
 public:
  void OnProcessLaunching(RenderProcessHost* host) override {
    calls.push_back("OnProcessLaunching " + std::to_string(host->GetID()));
  }
  void AddChildProcessSwitches(base::CommandLine* command_line, int child_process_id) override {
    calls.push_back("AddChildProcessSwitches " + std::to_string(child_process_id));
    command_line->AppendSwitchASCII("child-id", std::to_string(child_process_id));
    command_line->AppendSwitch("extra-switch");
  }
  std::vector<std::string> calls;
};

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
    if (quit_on_exit) quit_on_exit.Run();
  }
  void OnProcessHostDestroyed(RenderProcessHost* host) override {
    events.push_back("destroyed");
    host->RemoveObserver(this);
  }

  std::vector<std::string> events;
  std::vector<bool> on_ui;
  std::optional<ChildProcessTerminationInfo> exit_info;
  base::RepeatingClosure quit_on_exit;
};

// The main process's side as a renderer launch needs it: the UI thread, a browser client and a child
// executable, here a shell script that writes down its arguments.
class RenderProcessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, executor_.task_runner());
    content_client_.set_browser_client(&browser_client_);
    previous_client_ = SetContentClient(&content_client_);
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    argv_file_ = temp_dir_.GetPath().Append("argv.txt");
  }
  void TearDown() override {
    base::PathService::RemoveOverrideForTesting(base::FILE_CHILD_PROCESS_EXE);
    SetContentClient(previous_client_);
    BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, nullptr);
  }

  // Makes the child executable a script whose body follows one that records its arguments, one per line.
  void UseChildScript(const std::string& body) {
    const base::FilePath script = temp_dir_.GetPath().Append("child.sh");
    ASSERT_TRUE(base::WriteFile(
        script, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + argv_file_.value() + "'\n" + body + "\n"));
    ASSERT_EQ(chmod(script.value().c_str(), 0700), 0);
    ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, script));
    script_ = script;
  }

  // Runs the UI thread until `observer` hears of the exit.
  void RunUntilExited(RecordingObserver& observer) {
    base::RunLoop run_loop;
    observer.quit_on_exit = run_loop.QuitClosure();
    run_loop.Run();
    observer.quit_on_exit.Reset();
  }

  std::vector<std::string> ChildArguments() {
    std::string contents;
    EXPECT_TRUE(base::ReadFileToString(argv_file_, &contents));
    return base::SplitString(contents, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  }

  base::SingleThreadTaskExecutor executor_;
  RecordingBrowserClient browser_client_;
  ContentClient content_client_;
  ContentClient* previous_client_ = nullptr;
  base::ScopedTempDir temp_dir_;
  base::FilePath argv_file_;
  base::FilePath script_;
};

TEST_F(RenderProcessHostTest, LaunchCompletesTheCommandLineOnceAndTheExitReachesObserversLater) {
  UseChildScript("exit 7");
  RenderProcessHost host;
  RecordingObserver observer;
  host.AddObserver(&observer);

  host.Init();
  EXPECT_THAT(browser_client_.calls, ElementsAre("OnProcessLaunching " + std::to_string(host.GetID()),
                                                 "AddChildProcessSwitches " + std::to_string(host.GetID())));
  ASSERT_TRUE(host.GetProcess().IsValid());
  // Nothing is told from inside Init: even a child that has ended already is reported by a posted task.
  EXPECT_THAT(observer.events, IsEmpty());

  RunUntilExited(observer);
  EXPECT_THAT(observer.events, ElementsAre("ready", "exited"));
  EXPECT_THAT(observer.on_ui, ElementsAre(true, true));
  ASSERT_TRUE(observer.exit_info);
  EXPECT_EQ(observer.exit_info->status, ChildProcessTerminationStatus::kAbnormalTermination);
  EXPECT_EQ(observer.exit_info->exit_code, 7);
  EXPECT_FALSE(host.IsReady());
  EXPECT_EQ(browser_client_.calls.size(), 2u);

  // The same executable, started directly with its type first and the client's switches behind it.
  EXPECT_THAT(ChildArguments(), ElementsAre(script_.value(), "--type=renderer",
                                            "--child-id=" + std::to_string(host.GetID()), "--extra-switch"));
}

TEST_F(RenderProcessHostTest, ExitStatusFollowsTheChildsEnd) {
  struct ExitCase {
    std::string body;
    ChildProcessTerminationStatus status;
    int exit_code;
  };
  const ExitCase cases[] = {
      {"exit 0", ChildProcessTerminationStatus::kNormalTermination, 0},
      {"exit 3", ChildProcessTerminationStatus::kAbnormalTermination, 3},
      {"kill -KILL $$", ChildProcessTerminationStatus::kAbnormalTermination, 128 + 9},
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
  EXPECT_FALSE(host.GetProcess().IsValid());
  EXPECT_THAT(observer.events, IsEmpty());

  RunUntilExited(observer);
  EXPECT_THAT(observer.events, ElementsAre("exited"));
  EXPECT_EQ(observer.exit_info->status, ChildProcessTerminationStatus::kLaunchFailed);
}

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
  UseChildScript("exec sleep 600");
  auto host = std::make_unique<RenderProcessHost>();
  RecordingObserver observer;
  host->AddObserver(&observer);
  host->Init();
  base::RunLoop().RunUntilIdle();  // the launch notice
  ASSERT_TRUE(host->IsReady());
  const base::ProcessId pid = host->GetProcess().Pid();

  host.reset();
  EXPECT_THAT(observer.events, ElementsAre("ready", "destroyed"));
  // Ended and reaped by the time the host is gone.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(observer.events, ElementsAre("ready", "destroyed"));
}

}  // namespace
}  // namespace content
