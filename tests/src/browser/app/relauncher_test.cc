// The relauncher with real processes: the built kestrane is the helper.
#include "src/browser/app/relauncher.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/launch.h"
#include "engine/base/process/process.h"
#include "engine/base/strings/string_util.h"

namespace browser {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kParentEndedVariable[] = "RELAUNCH_TEST_PARENT_ENDED";

// Arguments that a text command line would mangle: white space, quotes and backslashes in every position,
// empty arguments, the separator, switches of the helper's own, and bytes that are not UTF-8.
const std::vector<std::string> kAwkwardArguments = {
    "plain",
    "with space",
    "trailing backslash\\",
    "space and two trailing backslashes \\\\",
    "embedded \"quote\"",
    "\"",
    "\\\"",
    "back\\slash",
    "tab\there",
    "line\nfeed",
    "",
    "---",
    "",
    "--type=renderer",
    "--parent-handle=0",
    "--",
    "kestrane://not-last",
    "\xc3\xbcnic\xc3\xb6"
    "de",
    "\xff\xfe not UTF-8",
};

struct Record {
  std::string parent_state;
  std::vector<std::string> arguments;
};

// Reads what relaunch_test_application wrote.
Record ReadRecord(const base::FilePath& path) {
  std::string text;
  EXPECT_TRUE(base::ReadFileToString(path, &text)) << "the application did not start";
  Record record;
  const size_t line_end = text.find('\n');
  if (line_end == std::string::npos) return record;
  record.parent_state = text.substr(0, line_end);
  std::string rest = text.substr(line_end + 1);
  size_t start = 0;
  for (size_t end; (end = rest.find('\0', start)) != std::string::npos; start = end + 1) {
    record.arguments.push_back(rest.substr(start, end - start));
  }
  return record;
}

// The state letter of /proc/<pid>/stat ('R', 'S', 'Z', ...); 0 when the process is gone.
char ProcessState(base::ProcessId pid) {
  std::string stat;
  if (!base::ReadFileToString(base::FilePath("/proc/" + std::to_string(pid) + "/stat"), &stat)) return 0;
  const size_t command_end = stat.rfind(')');  // the command may hold spaces and parentheses
  return command_end != std::string::npos && command_end + 2 < stat.size() ? stat[command_end + 2] : 0;
}

// The first child of `parent` found in /proc; kNullProcessId when it has none.
base::ProcessId FindChildOf(base::ProcessId parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const base::ProcessId pid = std::stoi(name);
    if (base::GetParentProcessId(pid) == parent) return pid;
  }
  return base::kNullProcessId;
}

// True while `pid` sleeps in poll() or ppoll() (the first field of /proc/<pid>/syscall is the number of the
// system call it is blocked in).
bool IsBlockedInPoll(base::ProcessId pid) {
  std::string text;
  if (!base::ReadFileToString(base::FilePath("/proc/" + std::to_string(pid) + "/syscall"), &text)) return false;
  const long number = std::strtol(text.c_str(), nullptr, 10);
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

struct Outcome {
  int exit_code = -1;
  std::string err;
};

class RelauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // Processes whose parent ends (the helper, the application it starts) become children of this one, so
    // that the test can wait for them instead of guessing how long they take.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
  void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

  base::FilePath Path(const std::string& name) const { return temp_dir_.GetPath().Append(name); }

  // The application's command line: it records itself into `record`.
  std::vector<std::string> Application(const base::FilePath& record, const std::vector<std::string>& extra) {
    std::vector<std::string> application = {RELAUNCH_TEST_APPLICATION_PATH, record.value()};
    application.insert(application.end(), extra.begin(), extra.end());
    return application;
  }

  // Waits until every child has ended and returns their exit codes.
  static std::vector<int> WaitForAllChildren() {
    std::vector<int> exit_codes;
    for (;;) {
      int status = 0;
      const pid_t pid = waitpid(-1, &status, 0);
      if (pid < 0 && errno == EINTR) continue;
      if (pid < 0) break;
      exit_codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return exit_codes;
  }

  // Runs the helper straight from this process with `arguments` after the program, standard error
  // captured, and waits for it and for whatever it started.
  Outcome RunHelper(const std::vector<std::string>& arguments, std::vector<std::pair<int, int>> fds = {}) {
    std::vector<std::string> argv = {KESTRANE_EXECUTABLE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const base::FilePath err_path = Path("stderr-" + std::to_string(++runs_));
    const int err = open(err_path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    base::LaunchOptions options;
    options.fds_to_remap = std::move(fds);
    options.fds_to_remap.emplace_back(err, STDERR_FILENO);
    base::Process helper = base::LaunchProcess(argv, options);
    close(err);
    Outcome outcome;
    EXPECT_TRUE(helper.IsValid());
    EXPECT_TRUE(helper.WaitForExit(&outcome.exit_code));
    EXPECT_THAT(WaitForAllChildren(), Not(::testing::Contains(Not(0)))) << "the application failed";
    base::ReadFileToString(err_path, &outcome.err);
    return outcome;
  }

  base::ScopedTempDir temp_dir_;
  int runs_ = 0;
};

TEST_F(RelauncherTest, HelperCommandLineHasTheHelperPartThenTheApplicationUnchanged) {
  EXPECT_THAT(Relauncher::BuildHelperArguments(base::FilePath("/opt/k/kestrane"), 3, {"/opt/app", "---", ""}),
              ElementsAre("/opt/k/kestrane", "--type=relauncher", "--no-sandbox", "--parent-handle=3", "---",
                          "/opt/app", "---", ""));
}

// The whole road: a parent asks for the relaunch and stays alive until the test lets it go; the application
// must start only after the parent has ended, with its arguments exactly as asked.
TEST_F(RelauncherTest, ApplicationStartsAgainOnlyAfterTheParentEndedWithItsArgumentsUnchanged) {
  const base::FilePath record = Path("record");
  const base::FilePath parent_ended = Path("parent-ended");
  const std::vector<std::string> application = Application(record, kAwkwardArguments);
  std::vector<std::string> parent_argv = {RELAUNCH_TEST_PARENT_PATH, KESTRANE_EXECUTABLE_PATH, parent_ended.value()};
  parent_argv.insert(parent_argv.end(), application.begin(), application.end());

  int to_parent[2];
  int from_parent[2];
  ASSERT_EQ(pipe2(to_parent, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from_parent, O_CLOEXEC), 0);
  base::LaunchOptions options;
  options.environment.emplace(kParentEndedVariable, parent_ended.value());
  options.fds_to_remap = {{to_parent[0], STDIN_FILENO}, {from_parent[1], STDOUT_FILENO}};
  base::Process parent = base::LaunchProcess(parent_argv, options);
  close(to_parent[0]);
  close(from_parent[1]);
  ASSERT_TRUE(parent.IsValid());

  std::string said;
  char c;
  while (read(from_parent[0], &c, 1) == 1 && c != '\n') said += c;
  close(from_parent[0]);
  ASSERT_EQ(said, "relaunched");
  // Watch the helper until it is blocked waiting, or has gone on anyway: a helper that did not wait would
  // end, or start the application, while the parent is still alive. Only the kernel's view of the helper
  // is read, so the outcome does not depend on how fast anything runs.
  const base::ProcessId helper = FindChildOf(parent.Pid());
  ASSERT_NE(helper, base::kNullProcessId);
  while (!base::PathExists(record) && ProcessState(helper) != 'Z' && ProcessState(helper) != 0 &&
         !IsBlockedInPoll(helper)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(IsBlockedInPoll(helper)) << "the helper did not wait for its parent";
  EXPECT_FALSE(base::PathExists(record)) << "the application started while the parent was alive";

  close(to_parent[1]);  // the parent quits
  int parent_exit_code = -1;
  ASSERT_TRUE(parent.WaitForExit(&parent_exit_code));
  EXPECT_EQ(parent_exit_code, 0);
  EXPECT_THAT(WaitForAllChildren(), ElementsAre(0, 0));  // the helper and the application

  const Record started = ReadRecord(record);
  EXPECT_EQ(started.parent_state, "parent ended");
  EXPECT_THAT(started.arguments, ElementsAreArray(application));
}

TEST_F(RelauncherTest, HelperRefusesCommandLinesItCannotUse) {
  const std::string application = RELAUNCH_TEST_APPLICATION_PATH;
  const struct {
    std::vector<std::string> arguments;
    const char* log;
  } cases[] = {
      {{"--type=relauncher"}, "Bad relauncher command line"},
      {{"--type=relauncher", "--no-sandbox"}, "Bad relauncher command line"},
      {{"--no-sandbox", "--type=relauncher", "---", application}, "Bad relauncher command line"},
      {{"--type=relauncher", "--no-sandbox", application, "x"}, "Nothing to relaunch"},
      {{"--type=relauncher", "--no-sandbox", "---"}, "Nothing to relaunch"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(base::JoinString(test_case.arguments, " "));
    const Outcome outcome = RunHelper(test_case.arguments);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.err, HasSubstr(test_case.log));
  }
}

// Without a live handle on its parent the helper has nothing to wait for and starts the application at once
// (these helpers run as children of the test, which does not end).
TEST_F(RelauncherTest, HelperWithoutAParentToWaitForStartsTheApplicationAtOnce) {
  // A process handle on a process that has ended.
  base::Process ended = base::LaunchProcess(std::vector<std::string>{"/bin/true"}, base::LaunchOptions());
  ASSERT_TRUE(ended.IsValid());
  const int ended_handle = static_cast<int>(syscall(SYS_pidfd_open, ended.Pid(), 0));
  ASSERT_GE(ended_handle, 0);
  ASSERT_TRUE(ended.WaitForExit(nullptr));
  const int not_a_process = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(not_a_process, 0);

  const struct {
    const char* name;
    std::vector<std::string> own_arguments;
    std::vector<std::pair<int, int>> fds;
    bool logs_no_parent;
  } cases[] = {
      {"no handle", {}, {}, true},
      {"a descriptor that is not open", {"--parent-handle=3"}, {}, true},
      {"a descriptor that is no process handle", {"--parent-handle=3"}, {{not_a_process, 3}}, true},
      {"the handle of an ended process", {"--parent-handle=3"}, {{ended_handle, 3}}, false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const base::FilePath record = Path(std::string("record-") + std::to_string(runs_));
    std::vector<std::string> arguments = {"--type=relauncher", "--no-sandbox"};
    arguments.insert(arguments.end(), test_case.own_arguments.begin(), test_case.own_arguments.end());
    arguments.push_back("---");
    const std::vector<std::string> application = Application(record, {"a b", "---"});
    arguments.insert(arguments.end(), application.begin(), application.end());

    const Outcome outcome = RunHelper(arguments, test_case.fds);
    EXPECT_EQ(outcome.exit_code, 0);
    if (test_case.logs_no_parent) {
      EXPECT_THAT(outcome.err, HasSubstr("No parent process handle to wait on"));
    } else {
      EXPECT_THAT(outcome.err, Not(HasSubstr("No parent process handle")));
    }
    const Record started = ReadRecord(record);
    EXPECT_EQ(started.parent_state, "parent running");  // no marker variable: nothing said the parent ended
    EXPECT_THAT(started.arguments, ElementsAreArray(application));
  }
  close(ended_handle);
  close(not_a_process);
}

TEST_F(RelauncherTest, HelperLeavesADescriptorThatIsNoProcessHandleOpen) {
  // The application reports which of its standard streams it inherited closed.
  const int null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(null_device, 0);
  const int not_a_process = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(not_a_process, 0);
  const struct {
    int fd;
    const char* refusal;
  } cases[] = {
      {STDIN_FILENO, "descriptor 0 is a standard stream"},
      {STDOUT_FILENO, "descriptor 1 is a standard stream"},
      {STDERR_FILENO, "descriptor 2 is a standard stream"},
      {3, "descriptor 3 is not a process handle"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.fd);
    const base::FilePath record = Path("streams-" + std::to_string(runs_));
    const std::string report = "for fd in 0 1 2; do [ -e /proc/self/fd/$fd ] || echo \"$fd closed\" >> '" +
                               record.value() + "'; done; echo done >> '" + record.value() + "'";
    const Outcome outcome =
        RunHelper({"--type=relauncher", "--no-sandbox", "--parent-handle=" + std::to_string(test_case.fd), "---",
                   "/bin/sh", "-c", report},
                  {{null_device, STDIN_FILENO}, {null_device, STDOUT_FILENO}, {not_a_process, 3}});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_THAT(outcome.err, HasSubstr(test_case.refusal));
    std::string reported;
    EXPECT_TRUE(base::ReadFileToString(record, &reported));
    EXPECT_EQ(reported, "done\n");
  }
  close(null_device);
  close(not_a_process);
}

TEST_F(RelauncherTest, HelperReportsAnApplicationThatCannotStart) {
  const Outcome outcome = RunHelper({"--type=relauncher", "--no-sandbox", "---", Path("no-such-program").value(), "x"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_THAT(outcome.err, HasSubstr("Could not start the app."));
}

}  // namespace
}  // namespace browser
