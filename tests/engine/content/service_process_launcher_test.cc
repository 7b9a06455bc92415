/*
 * Starts real child processes through the launcher and checks what it reports about them: the
 * launch callback's process id, the list of live services, and one end with an exit code for each
 * child. The fixture registers an observer that records the ends and, when asked, quits the loop a
 * test is waiting in. A test sets that quit closure before it causes the end, runs the loop, and
 * then compares the record. Ends by signal, by request, by a failed launch and by the service's
 * own finish are told apart by their codes.
 */
#include "engine/content/browser/service_process_launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"
#include "tests/engine/content/child/farewell_service.h"
#include "tests/support/child_launch_test.h"

namespace content {
namespace {

// Records each end before it runs `quit`, so a test that wakes from its loop finds the entry
// there. Without a closure set, ends are only recorded.
class RecordingObserver : public ServiceProcessObserver {
 public:
  void OnServiceProcessEnded(const std::string& name, base::ProcessId pid, int32_t exit_code) override {
    ended.emplace_back(name, pid, exit_code);
    if (quit) quit.Run();
  }
  std::vector<std::tuple<std::string, base::ProcessId, int32_t>> ended;
  base::RepeatingClosure quit;
};

class ServiceProcessLauncherTest : public testing_support::ChildLaunchTest<ContentBrowserClient> {
 protected:
  void SetUp() override {
    ChildLaunchTest::SetUp();
    // Makes the launcher start the content test child instead of the default executable.
    ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, base::FilePath(CONTENT_TEST_CHILD_PATH)));
    launcher_.AddObserver(&observer_);
  }
  void TearDown() override {
    // `observer_` is declared after `launcher_` and so is destroyed first; removing it here keeps
    // the launcher from holding a pointer to a dead observer.
    launcher_.RemoveObserver(&observer_);
    ChildLaunchTest::TearDown();
  }

  // Copies names and process ids out, so the result stays valid after the processes have gone.
  std::vector<std::pair<std::string, base::ProcessId>> Live() {
    std::vector<std::pair<std::string, base::ProcessId>> live;
    launcher_.ForEachLiveService(
        [&](const std::string& name, const base::Process& process) { live.emplace_back(name, process.Pid()); });
    return live;
  }

  ServiceProcessLauncher launcher_;
  RecordingObserver observer_;
};

// The child is ended from outside by a signal, without the launcher having asked for it.
TEST_F(ServiceProcessLauncherTest, AServiceAnswersIsListedAndItsEndIsToldOnce) {
  ipc::Remote<ipc::TestEcho> echo;
  base::ProcessId launched = base::kNullProcessId;
  ServiceLaunchOptions options;
  options.display_name = "Echo Service";
  options.launch_callback =
      base::BindOnce([](base::ProcessId* out, const base::Process& process) { *out = process.Pid(); }, &launched);
  launcher_.Launch(echo.BindNewPipeAndPassReceiver(), std::move(options), SandboxKind::kService);
  // Called before the child has bound the service: the call waits in the pipe.
  std::string answer;
  base::RunLoop answered;
  echo->Ask("early", base::BindOnce(
                         [](std::string* out, base::RepeatingClosure quit, std::string text) {
                           *out = text;
                           quit.Run();
                         },
                         &answer, answered.QuitClosure()));
  answered.Run();
  EXPECT_EQ(answer, "re:early");
  ASSERT_NE(launched, base::kNullProcessId);
  // The name listed is the interface's, "test.Echo", not the display name given in the options.
  EXPECT_EQ(Live(), (std::vector<std::pair<std::string, base::ProcessId>>{{"test.Echo", launched}}));

  base::RunLoop ended;
  // Set before the signal is sent, so the end cannot be reported while no closure is there to quit
  // the loop.
  observer_.quit = ended.QuitClosure();
  ASSERT_EQ(kill(launched, SIGTERM), 0);
  ended.Run();
  // Lets anything still queued run, so that a second report of the same end would show in the size
  // below.
  base::RunLoop().RunUntilIdle();
  ASSERT_EQ(observer_.ended.size(), 1u);
  // An end by signal is reported as 128 plus the signal's number: SIGTERM is 15, so 143.
  EXPECT_EQ(observer_.ended[0], std::make_tuple(std::string("test.Echo"), launched, 128 + SIGTERM));
  EXPECT_TRUE(Live().empty());
}

TEST_F(ServiceProcessLauncherTest, ShutDownEndsTheChildWithZeroAndOnlyLiveChildrenAreAsked) {
  ipc::Remote<ipc::TestEcho> echo;
  base::ProcessId launched = base::kNullProcessId;
  ServiceLaunchOptions options;
  options.launch_callback =
      base::BindOnce([](base::ProcessId* out, const base::Process& process) { *out = process.Pid(); }, &launched);
  launcher_.Launch(echo.BindNewPipeAndPassReceiver(), std::move(options), SandboxKind::kService);
  // An answer comes after the child's Hello, its first message.
  base::RunLoop answered;
  echo->Ask("x", base::BindOnce([](base::RepeatingClosure quit, std::string) { quit.Run(); }, answered.QuitClosure()));
  answered.Run();
  ASSERT_NE(launched, base::kNullProcessId);
  EXPECT_EQ(launcher_.GetHelloPid(launched), launched);
  // No child was launched with this id, so there is nothing to ask and no Hello to look up.
  EXPECT_FALSE(launcher_.ShutDown(launched + 100000));
  EXPECT_EQ(launcher_.GetHelloPid(launched + 100000), std::nullopt);

  base::RunLoop ended;
  observer_.quit = ended.QuitClosure();
  EXPECT_TRUE(launcher_.ShutDown(launched));
  ended.Run();
  base::RunLoop().RunUntilIdle();
  ASSERT_EQ(observer_.ended.size(), 1u);
  // A child that is asked to shut down exits by itself with 0, unlike the 143 of the signalled one
  // above.
  EXPECT_EQ(observer_.ended[0], std::make_tuple(std::string("test.Echo"), launched, 0));
  // The same id that was accepted before is refused now that its child has ended.
  EXPECT_FALSE(launcher_.ShutDown(launched));
  EXPECT_TRUE(Live().empty());
}

TEST_F(ServiceProcessLauncherTest, AFailedLaunchIsToldAsAnEndWithMinusOne) {
  // Replaces the path set in SetUp with a file that does not exist, so no process can start.
  ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, temp_dir_.GetPath().Append("missing")));
  ipc::Remote<ipc::TestEcho> echo;
  base::RunLoop ended;
  observer_.quit = ended.QuitClosure();
  launcher_.Launch(echo.BindNewPipeAndPassReceiver(), ServiceLaunchOptions(), SandboxKind::kNone);
  ended.Run();
  ASSERT_EQ(observer_.ended.size(), 1u);
  // The process id is left unchecked, since no child ever ran; -1 sets this apart from the codes
  // of real ends.
  EXPECT_EQ(std::get<2>(observer_.ended[0]), -1);
  EXPECT_TRUE(Live().empty());
}

// Both rows collect the service's last words and the process's end in one list, so their order can
// be compared.
TEST_F(ServiceProcessLauncherTest, AChildWhoseInstancesAreDoneEndsWithTheLastCodeAfterWhatItSaidLast) {
  // Leave: the instance closes its pipe with a reason and is done with that code. Closed: the main process closes
  // the pipe first, and the instance is done with 0.
  struct Case {
    const char* name;
    bool leave;
    std::vector<std::string> steps;
  };
  const Case kCases[] = {
      {"leave", true, {"closed 5 farewell", "end 5"}},
      {"closed by the main process", false, {"end 0"}},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    std::vector<std::string> steps;
    ipc::Remote<FarewellService> farewell;
    base::ProcessId launched = base::kNullProcessId;
    ServiceLaunchOptions options;
    options.launch_callback =
        base::BindOnce([](base::ProcessId* out, const base::Process& process) { *out = process.Pid(); }, &launched);
    launcher_.Launch(farewell.BindNewPipeAndPassReceiver(), std::move(options), SandboxKind::kService);
    farewell.set_disconnect_with_reason_handler(
        base::BindOnce([](std::vector<std::string>* steps, uint32_t code,
                          const std::string& text) { steps->push_back("closed " + std::to_string(code) + " " + text); },
                       &steps));
    // The launch is told after the child's Hello has started the channel; wait until then.
    while (launched == base::kNullProcessId) base::RunLoop().RunUntilIdle();
    if (test_case.leave) {
      // The code given here must come back twice: as the reason on the pipe and as the exit code.
      farewell->Leave(5);
    } else {
      // Resetting the remote drops its disconnect handler as well, so only the end appears in this
      // row's steps.
      farewell.reset();
    }
    // The child ends while this thread runs nothing: its end and its last words are both waiting when the loop
    // runs again, and the words must be heard first.
    usleep(300 * 1000);
    base::RunLoop ended;
    // Reads the newest entry, because `ended` is not cleared between the rows: the second row's
    // end is the second in the record.
    observer_.quit = base::BindRepeating(
        [](RecordingObserver* observer, std::vector<std::string>* steps, base::RepeatingClosure quit) {
          steps->push_back("end " + std::to_string(std::get<2>(observer->ended.back())));
          quit.Run();
        },
        &observer_, &steps, ended.QuitClosure());
    ended.Run();
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(steps, test_case.steps);
    // The closure points to this round's `steps` and loop, so it has to go before they do.
    observer_.quit.Reset();
  }
}

}  // namespace
}  // namespace content
