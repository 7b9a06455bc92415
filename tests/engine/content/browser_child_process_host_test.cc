/*
 * Launches real child processes, mostly small shell scripts, and checks what observers are told
 * about their lives. A RecordingObserver registers itself, stores each notification and, when a
 * child ends, runs the closure that stops the waiting UI loop. Notifications arrive through the UI
 * thread's loop and not from inside Launch or the host's destructor, so a test has to run the loop
 * before it looks. A child that got going gives "launched" followed by one ending: "disconnected",
 * "crashed" or "killed".
 */
#include "engine/content/browser/browser_child_process_host.h"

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
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/thread.h"
#include "engine/content/browser/browser_child_process_observer.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/render_process_host.h"
#include "tests/support/child_launch_test.h"

namespace content {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SwitchAddingBrowserClient : public ContentBrowserClient {
 public:
  // Puts the id on the command line, so a test can compare what the client was given with the id
  // in the host's own data.
  void AddChildProcessSwitches(base::CommandLine* command_line, int child_process_id) override {
    command_line->AppendSwitchASCII("child-id", std::to_string(child_process_id));
  }
};

// One notification as an observer heard it.
struct Heard {
  std::string what;
  int process_type = 0;
  int id = 0;
  std::string metrics_name;
  std::u16string name;
  // Read while the notification runs, together with the pid, so later checks don't depend on the
  // process handle passed in.
  bool process_valid = false;
  base::ProcessId pid = base::kNullProcessId;
  // Filled for "crashed" and "killed"; the other two notifications carry no termination info.
  std::optional<ChildProcessTerminationInfo> info;
  bool on_ui = false;
};

class RecordingObserver : public BrowserChildProcessObserver {
 public:
  // Registered for exactly its own lifetime. Tests declare it before the host, so it is still
  // listening when the host is destroyed.
  RecordingObserver() { Add(this); }
  ~RecordingObserver() override { Remove(this); }

  void OnChildProcessLaunchedAndConnected(const ChildProcessData& data) override { Record("launched", data, {}); }
  void OnChildProcessDisconnected(const ChildProcessData& data) override { Record("disconnected", data, {}); }
  void OnChildProcessCrashed(const ChildProcessData& data, const ChildProcessTerminationInfo& info) override {
    Record("crashed", data, info);
  }
  void OnChildProcessKilled(const ChildProcessData& data, const ChildProcessTerminationInfo& info) override {
    Record("killed", data, info);
  }

  std::vector<std::string> Whats() const {
    std::vector<std::string> result;
    for (const Heard& one : heard) result.push_back(one.what);
    return result;
  }

  std::vector<Heard> heard;
  // Run after each notification that ends a child.
  base::RepeatingClosure on_end;

 private:
  void Record(const std::string& what, const ChildProcessData& data, std::optional<ChildProcessTerminationInfo> info) {
    heard.push_back({what, data.process_type, data.id, data.metrics_name, data.name, data.process.IsValid(),
                     data.process.Pid(), info, BrowserThread::CurrentlyOn(BrowserThread::UI)});
    // Runs after the entry is stored, so a test woken by it finds the ending in `heard`.
    // "launched" is skipped, or the wait would stop too early; an unset closure is skipped as
    // well.
    if (what != "launched" && on_end) on_end.Run();
  }
};

class BrowserChildProcessHostTest : public testing_support::ChildLaunchTest<SwitchAddingBrowserClient> {
 protected:
  // Runs the UI thread until `observer` has heard of a child's end.
  void RunUntilEnded(RecordingObserver& observer) { RunUntilQuit(observer.on_end); }
};

TEST_F(BrowserChildProcessHostTest, LaunchCarriesTheTypeAndTheClientsSwitchesAndObserversHearLater) {
  UseChildScript("exit 0");
  RecordingObserver observer;
  BrowserChildProcessHost host(PROCESS_TYPE_UTILITY, "network.mojom.NetworkService", u"Network Service");
  const int id = host.GetData().id;
  EXPECT_GT(id, 0);
  host.Launch();
  // Nothing is told from inside the launch.
  EXPECT_THAT(observer.heard, IsEmpty());

  RunUntilEnded(observer);
  EXPECT_THAT(observer.Whats(), ElementsAre("launched", "disconnected"));
  // Both notifications describe the child fully, and the process handle is still valid in the one
  // that reports its end.
  for (const Heard& heard : observer.heard) {
    SCOPED_TRACE(heard.what);
    EXPECT_TRUE(heard.on_ui);
    EXPECT_EQ(heard.process_type, PROCESS_TYPE_UTILITY);
    EXPECT_EQ(heard.id, id);
    EXPECT_EQ(heard.metrics_name, "network.mojom.NetworkService");
    EXPECT_EQ(heard.name, u"Network Service");
    EXPECT_TRUE(heard.process_valid);
    EXPECT_EQ(heard.pid, host.GetData().process.Pid());
    // Exit code 0 is an ordinary end, so there is no termination info, unlike the "exit 3" case in
    // the next test.
    EXPECT_FALSE(heard.info);
  }
  EXPECT_FALSE(host.IsConnected());
  // Compares the whole list in order, with the client's switch between the type and the channel. A
  // switch added to every launch has to be added here too.
  EXPECT_THAT(ChildArguments(),
              ElementsAre(script_.value(), "--type=utility", "--child-id=" + std::to_string(id), "--ipc-channel=3"));
}

TEST_F(BrowserChildProcessHostTest, TheChildsEndDecidesTheNotification) {
  struct EndCase {
    int process_type;
    std::string body;
    std::string type_switch;
    std::string what;
    base::TerminationStatus status;
    // A signal is reported as 128 plus its number, so SIGKILL, which is 9, gives 137. A child that
    // exits with 137 by itself is reported as the signed byte, 137 - 256 = -119, so the two never
    // look alike.
    int exit_code;
  };
  // In the scripts $$ is the shell's own pid, so the child signals itself. "ulimit -c 0" keeps the
  // deliberate segmentation fault from leaving a core file.
  const EndCase cases[] = {
      {PROCESS_TYPE_UTILITY, "exit 3", "--type=utility", "crashed", base::TERMINATION_STATUS_ABNORMAL_TERMINATION, 3},
      {PROCESS_TYPE_GPU, "ulimit -c 0; kill -SEGV $$", "--type=gpu-process", "crashed",
       base::TERMINATION_STATUS_PROCESS_CRASHED, 128 + SIGSEGV},
      {PROCESS_TYPE_UTILITY, "kill -KILL $$", "--type=utility", "killed", base::TERMINATION_STATUS_PROCESS_WAS_KILLED,
       128 + SIGKILL},
      {PROCESS_TYPE_PPAPI_PLUGIN, "kill -TERM $$", "--type=ppapi", "killed",
       base::TERMINATION_STATUS_PROCESS_WAS_KILLED, 128 + SIGTERM},
      // A code above 128 that the child chose is an exit, not a signal.
      // Exit codes are the signed byte the child passed to exit().
      {PROCESS_TYPE_UTILITY, "exit 137", "--type=utility", "crashed", base::TERMINATION_STATUS_ABNORMAL_TERMINATION,
       -119},
  };
  for (const EndCase& test_case : cases) {
    SCOPED_TRACE(test_case.body);
    UseChildScript(test_case.body);
    // A new observer and host for each case, so entry 1 of `heard` is always this child's ending.
    RecordingObserver observer;
    BrowserChildProcessHost host(test_case.process_type, "", u"");
    host.Launch();
    RunUntilEnded(observer);
    // Has to be an ASSERT: with fewer than two entries the next line would read past the end.
    ASSERT_THAT(observer.Whats(), ElementsAre("launched", test_case.what));
    const Heard& end = observer.heard[1];
    ASSERT_TRUE(end.info);
    EXPECT_EQ(end.info->status, test_case.status);
    EXPECT_EQ(end.info->exit_code, test_case.exit_code);
    EXPECT_EQ(end.process_type, test_case.process_type);
    // Element 0 is the script's path, so the type switch is at index 1.
    EXPECT_EQ(ChildArguments().at(1), test_case.type_switch);
  }
}

TEST_F(BrowserChildProcessHostTest, AFailedLaunchTellsNobody) {
  // Points the child executable at a file that doesn't exist, which makes the launch fail.
  ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, temp_dir_.GetPath().Append("missing")));
  RecordingObserver observer;
  BrowserChildProcessHost host(PROCESS_TYPE_UTILITY, "", u"");
  host.Launch();
  // Runs until idle instead of waiting for an ending: none is due, so RunUntilEnded would not
  // return.
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(observer.heard, IsEmpty());
  EXPECT_FALSE(host.IsConnected());
  EXPECT_FALSE(host.GetData().process.IsValid());
}

TEST_F(BrowserChildProcessHostTest, AHostThatGoesWhileItsChildRunsEndsItAndTellsOfTheDisconnection) {
  // exec replaces the shell with sleep, so the pid the host knows is the sleeper itself and ending
  // it leaves no grandchild behind.
  UseChildScript("exec sleep 600");
  RecordingObserver observer;
  auto host = std::make_unique<BrowserChildProcessHost>(PROCESS_TYPE_UTILITY, "audio", u"Audio");
  host->Launch();
  base::RunLoop().RunUntilIdle();
  ASSERT_THAT(observer.Whats(), ElementsAre("launched"));
  ASSERT_TRUE(host->IsConnected());
  // Copied now, because the host is gone by the time the pid is polled.
  const base::ProcessId pid = host->GetData().process.Pid();

  // The host's end returns at once; the child ends and is reaped soon after.
  host.reset();
  EXPECT_THAT(observer.Whats(), ElementsAre("launched"));
  while (kill(pid, 0) == 0) usleep(10000);
  // Signal 0 delivers nothing and just tests whether the pid exists. An ended child that nobody
  // has waited for still exists, so ESRCH means it was reaped too.
  EXPECT_EQ(errno, ESRCH);
  // The polling above blocked the UI thread, so the disconnection is delivered here.
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(observer.Whats(), ElementsAre("launched", "disconnected"));
  // The notification carries the host's data although the host was destroyed before it arrived.
  EXPECT_EQ(observer.heard[1].metrics_name, "audio");
}

TEST_F(BrowserChildProcessHostTest, AHostOnAnotherThreadHasItsObserversToldOnTheUiThread) {
  UseChildScript("exit 0");
  RecordingObserver observer;
  base::Thread host_thread("ChildHostThread");
  host_thread.Start();
  std::unique_ptr<BrowserChildProcessHost> host;
  // The host is made and launched on the other thread, while this one runs the UI loop that has to
  // receive the notifications.
  host_thread.task_runner()->PostTask(base::BindOnce(
      [](std::unique_ptr<BrowserChildProcessHost>* host) {
        *host = std::make_unique<BrowserChildProcessHost>(PROCESS_TYPE_UTILITY, "", u"");
        (*host)->Launch();
      },
      &host));
  RunUntilEnded(observer);
  EXPECT_THAT(observer.Whats(), ElementsAre("launched", "disconnected"));
  EXPECT_TRUE(observer.heard[0].on_ui);
  EXPECT_TRUE(observer.heard[1].on_ui);
  // Destroys the host on the thread that made it, queued before that thread is stopped. Otherwise
  // the unique_ptr would destroy it on the test's thread at the end of the scope.
  host_thread.task_runner()->PostTask(
      base::BindOnce([](std::unique_ptr<BrowserChildProcessHost>* host) { host->reset(); }, &host));
  host_thread.Stop();
}

// Creates the two kinds alternately and expects rising ids, so both have to draw from one
// sequence. With a counter for each kind, the first child host and the renderer could get the same
// id.
TEST_F(BrowserChildProcessHostTest, ChildHostsAndRendererHostsNeverShareAnId) {
  BrowserChildProcessHost first(PROCESS_TYPE_UTILITY, "", u"");
  RenderProcessHost renderer;
  BrowserChildProcessHost second(PROCESS_TYPE_GPU, "", u"");
  EXPECT_LT(first.GetData().id, renderer.GetID());
  EXPECT_LT(renderer.GetID(), second.GetData().id);
}

TEST_F(BrowserChildProcessHostTest, ProcessTypesHaveEnglishNamesAndSwitchValues) {
  struct TypeCase {
    int type;
    const char* english;
    const char* switch_value;
  } cases[] = {
      {PROCESS_TYPE_UNKNOWN, "Unknown", ""},
      {PROCESS_TYPE_BROWSER, "Browser", ""},
      {PROCESS_TYPE_RENDERER, "Tab", "renderer"},
      {PROCESS_TYPE_UTILITY, "Utility", "utility"},
      {PROCESS_TYPE_ZYGOTE, "Zygote", "zygote"},
      {PROCESS_TYPE_GPU, "GPU", "gpu-process"},
      {PROCESS_TYPE_PPAPI_PLUGIN, "Pepper Plugin", "ppapi"},
      {0, "Unknown", ""},
      {99, "Unknown", ""},
  };
  // The table includes numbers that belong to no type, 0 and 99; they get "Unknown" and an empty
  // switch value instead of failing.
  for (const TypeCase& c : cases) {
    EXPECT_EQ(GetProcessTypeNameInEnglish(c.type), c.english) << c.type;
    EXPECT_EQ(GetProcessTypeSwitchValue(c.type), c.switch_value) << c.type;
  }
}

}  // namespace
}  // namespace content
