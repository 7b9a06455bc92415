/*
 * Runs real child processes, largely /bin/sh scripts, to check what LaunchProcess() hands to a
 * child and what Process reports about its end. A child's output comes back through an OutputPipe
 * whose write end is remapped into the child. The parent must close its own copy of that end
 * before it reads to the end, or the read would never finish. Exit codes come from WaitForExit(),
 * where death by a signal shows as 128 plus the signal number. Children that would run for long
 * are ended with Terminate(), so they do not outlive their test.
 */
#include "engine/base/process/launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/process.h"

namespace base {
namespace {

using std::chrono::milliseconds;

// A pipe whose write end a child gets; the parent reads what the child wrote once the child is done.
class OutputPipe {
 public:
  // With close-on-exec on both ends, a child gets the write end only where fds_to_remap asks for
  // it. A stray copy in some other child would hold back the end of file.
  OutputPipe() { EXPECT_EQ(0, pipe2(fds_, O_CLOEXEC)); }
  ~OutputPipe() {
    CloseWriteEnd();
    close(fds_[0]);
  }
  int write_end() const { return fds_[1]; }
  // The -1 marks the end as closed. The readers and the destructor all call this, and a second
  // close() could hit a number that has since been given to another file.
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  // Returns at the first newline without waiting for end of file, so it works while the child is
  // still running. Reading one byte at a time takes nothing beyond that newline out of the pipe.
  // If the pipe ends first, the text so far is returned.
  std::string ReadLine() {
    CloseWriteEnd();
    std::string line;
    char c;
    while (line.empty() || line.back() != '\n') {
      if (read(fds_[0], &c, 1) != 1) break;
      line.push_back(c);
    }
    return line;
  }
  // Blocks until every copy of the write end is closed, including one inherited by a grandchild.
  std::string ReadAll() {
    CloseWriteEnd();
    std::string result;
    char buffer[256];
    ssize_t got;
    while ((got = read(fds_[0], buffer, sizeof(buffer))) > 0) result.append(buffer, static_cast<size_t>(got));
    return result;
  }

 private:
  int fds_[2] = {-1, -1};
};

// After a failed launch the defaults stand: not launched, code -1 and no output.
struct RunResult {
  bool launched = false;
  int exit_code = -1;
  std::string output;
};

RunResult RunAndCapture(const std::vector<std::string>& argv, LaunchOptions options = {}) {
  OutputPipe out;
  // Each pair is the descriptor here and the number it gets in the child. options is taken by
  // value, so the caller's list does not grow.
  options.fds_to_remap.emplace_back(out.write_end(), STDOUT_FILENO);
  Process process = LaunchProcess(argv, options);
  RunResult result;
  result.launched = process.IsValid();
  if (!result.launched) return result;
  out.CloseWriteEnd();
  // The output is read before the wait. A child that writes more than the pipe holds blocks until
  // someone reads, so waiting first could leave both sides stuck.
  result.output = out.ReadAll();
  EXPECT_TRUE(process.WaitForExit(&result.exit_code));
  return result;
}

TEST(LaunchProcessTest, ReportsTheChildsExitCode) {
  Process process = LaunchProcess({"/bin/sh", "-c", "exit 3"}, LaunchOptions());
  ASSERT_TRUE(process.IsValid());
  EXPECT_NE(GetCurrentProcId(), process.Pid());
  int exit_code = -1;
  EXPECT_TRUE(process.WaitForExit(&exit_code));
  EXPECT_EQ(3, exit_code);
  // Asking again gives the same answer, although the child has been reaped.
  exit_code = -1;
  EXPECT_TRUE(process.WaitForExitWithTimeout(milliseconds(0), &exit_code));
  EXPECT_EQ(3, exit_code);
}

TEST(LaunchProcessTest, ArgumentsArriveUntouchedByAnyShell) {
  // printf repeats its format for each argument, so a '|' follows every one and the empty last
  // argument shows as a second '|'. The "sh" after the script becomes $0 and is not part of "$@".
  const RunResult result =
      RunAndCapture({"/bin/sh", "-c", "printf '%s|' \"$@\"", "sh", "two words", "$HOME", "*", "a;exit 7", "`id`", ""});
  ASSERT_TRUE(result.launched);
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ("two words|$HOME|*|a;exit 7|`id`||", result.output);
}

TEST(LaunchProcessTest, SearchesPathForBareNames) {
  const RunResult result = RunAndCapture({"sh", "-c", "echo found"});
  ASSERT_TRUE(result.launched);
  EXPECT_EQ("found\n", result.output);
}

// The caller learns of the failure from IsValid(), not from the exit code of a child. The last
// case has no program at all.
TEST(LaunchProcessTest, AProgramThatCannotRunGivesAnInvalidProcess) {
  EXPECT_FALSE(LaunchProcess({"/nonexistent/program"}, LaunchOptions()).IsValid());
  EXPECT_FALSE(LaunchProcess({"kestrane-no-such-program-on-path"}, LaunchOptions()).IsValid());
  EXPECT_FALSE(LaunchProcess({"/etc/hostname"}, LaunchOptions()).IsValid());  // not executable
  EXPECT_FALSE(LaunchProcess(std::vector<std::string>{}, LaunchOptions()).IsValid());
}

TEST(LaunchProcessTest, EnvironmentChanges) {
  // Set in this process so that there is one variable to inherit and one to take away; both are
  // unset again at the end.
  setenv("KESTRANE_LAUNCH_INHERITED", "inherited", 1);
  setenv("KESTRANE_LAUNCH_REMOVED", "should go", 1);
  LaunchOptions options;
  options.environment["KESTRANE_LAUNCH_SET"] = "set";
  options.environment["KESTRANE_LAUNCH_EMPTY"] = "";
  // nullopt removes a variable, while an empty string sets it to nothing. The script tells the two
  // apart with ${NAME-unset}, which prints "unset" only when the variable does not exist.
  options.environment["KESTRANE_LAUNCH_REMOVED"] = std::nullopt;
  const std::string script =
      "echo \"$KESTRANE_LAUNCH_INHERITED,$KESTRANE_LAUNCH_SET,${KESTRANE_LAUNCH_EMPTY-unset},"
      "${KESTRANE_LAUNCH_REMOVED-unset}\"";
  EXPECT_EQ("inherited,set,,unset\n", RunAndCapture({"/bin/sh", "-c", script}, options).output);

  // Clearing drops the inherited variable, but the entries in options.environment still reach the
  // child: one stays "set" and the empty one stays present.
  options.clear_environment = true;
  EXPECT_EQ("unset,set,,unset\n", RunAndCapture({"/bin/sh", "-c",
                                                 "echo \"${KESTRANE_LAUNCH_INHERITED-unset},$KESTRANE_LAUNCH_SET,"
                                                 "${KESTRANE_LAUNCH_EMPTY-unset},${KESTRANE_LAUNCH_REMOVED-unset}\""},
                                                options)
                                      .output);
  unsetenv("KESTRANE_LAUNCH_INHERITED");
  unsetenv("KESTRANE_LAUNCH_REMOVED");
}

TEST(LaunchProcessTest, CurrentDirectory) {
  ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  LaunchOptions options;
  options.current_directory = temp_dir.GetPath();
  // pwd -P prints the directory with symbolic links resolved, so the temporary path goes through
  // MakeAbsoluteFilePath() before it is compared.
  EXPECT_EQ(MakeAbsoluteFilePath(temp_dir.GetPath()).value() + "\n",
            RunAndCapture({"/bin/sh", "-c", "pwd -P"}, options).output);
}

TEST(LaunchProcessTest, OnlyRemappedDescriptorsReachTheChild) {
  // Descriptors without close-on-exec, one below the remapped number and one above it; both would leak into
  // every child unless the launch closes them.
  int leaky[2];
  ASSERT_EQ(0, pipe(leaky));
  // If leaky[1] is 4, target is 5 and the duplicate below is 15 or higher, because F_DUPFD picks
  // the lowest free number from the given one upwards. It also leaves close-on-exec off.
  const int target = leaky[1] + 1;
  const int leaky_high = fcntl(leaky[1], F_DUPFD, target + 10);
  ASSERT_GT(leaky_high, target);
  OutputPipe extra;
  LaunchOptions options;
  options.fds_to_remap.emplace_back(extra.write_end(), target);
  // The child writes to target, then looks up both leaky numbers under /dev/fd and prints a line
  // for one that is open. An empty standard output thus means that neither got through.
  const std::string script = "echo to-target >&" + std::to_string(target) + "; for fd in " + std::to_string(leaky[1]) +
                             " " + std::to_string(leaky_high) +
                             "; do if [ -e /dev/fd/$fd ]; then echo leaked $fd; fi; done";
  const RunResult result = RunAndCapture({"/bin/sh", "-c", script}, options);
  close(leaky[0]);
  close(leaky[1]);
  close(leaky_high);
  EXPECT_EQ("", result.output);
  EXPECT_EQ("to-target\n", extra.ReadAll());
}

TEST(LaunchProcessTest, RemappingMaySwapDescriptors) {
  // Each pipe's write end goes to the number the other one has here; remapping in place would make both
  // numbers point at the same pipe.
  OutputPipe first, second;
  LaunchOptions options;
  // If the write ends are 4 and 6, the pairs are {4, 6} and {6, 4}: "one", sent to 6 in the child,
  // must come out of first, and "two", sent to 4, out of second.
  options.fds_to_remap = {{first.write_end(), second.write_end()}, {second.write_end(), first.write_end()}};
  const std::string script =
      "echo one >&" + std::to_string(second.write_end()) + "; echo two >&" + std::to_string(first.write_end());
  Process process = LaunchProcess({"/bin/sh", "-c", script}, options);
  ASSERT_TRUE(process.IsValid());
  int exit_code = -1;
  // Waiting before reading works here because two short lines fit into the pipes, so the child
  // never blocks on a write.
  ASSERT_TRUE(process.WaitForExit(&exit_code));
  EXPECT_EQ(0, exit_code);
  EXPECT_EQ("one\n", first.ReadAll());
  EXPECT_EQ("two\n", second.ReadAll());
}

TEST(LaunchProcessTest, WaitOptionReturnsAnEndedProcess) {
  LaunchOptions options;
  // LaunchProcess() now returns after the child has ended, so the zero timeout below finds the
  // exit code at once.
  options.wait = true;
  Process process = LaunchProcess(CommandLine(CommandLine::StringVector{"/bin/sh", "-c", "exit 5"}), options);
  ASSERT_TRUE(process.IsValid());
  int exit_code = -1;
  EXPECT_TRUE(process.WaitForExitWithTimeout(milliseconds(0), &exit_code));
  EXPECT_EQ(5, exit_code);
}

TEST(LaunchProcessTest, GetAppOutput) {
  std::string output;
  // Just standard output is collected; "err" goes to standard error and is not in the result.
  EXPECT_TRUE(GetAppOutput({"/bin/sh", "-c", "echo out; echo err >&2"}, &output));
  EXPECT_EQ("out\n", output);
  // A non-zero exit code gives false, but the output is still delivered and replaces the earlier
  // "out".
  EXPECT_FALSE(GetAppOutput(CommandLine(CommandLine::StringVector{"/bin/sh", "-c", "echo partial; exit 1"}), &output));
  EXPECT_EQ("partial\n", output);
}

TEST(ProcessTest, TerminateEndsARunningChild) {
  Process process = LaunchProcess({"/bin/sleep", "1000"}, LaunchOptions());
  ASSERT_TRUE(process.IsValid());
  int exit_code = -1;
  // A zero timeout makes this a poll, which is false while the child sleeps.
  EXPECT_FALSE(process.WaitForExitWithTimeout(milliseconds(0), &exit_code));
  EXPECT_EQ(GetCurrentProcId(), GetParentProcessId(process.Pid()));
  // The 1 passed here does not come back as the exit code: the child dies of SIGTERM, so 128 + 15
  // = 143 is reported.
  EXPECT_TRUE(process.Terminate(1, /*wait=*/true));
  EXPECT_TRUE(process.WaitForExit(&exit_code));
  EXPECT_EQ(128 + SIGTERM, exit_code);
}

TEST(ProcessTest, TerminateFallsBackToKillWhenTheSignalIsIgnored) {
  OutputPipe ready;
  LaunchOptions options;
  options.fds_to_remap.emplace_back(ready.write_end(), STDOUT_FILENO);
  Process process = LaunchProcess({"/bin/sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"}, options);
  ASSERT_TRUE(process.IsValid());
  // The child speaks only once its trap is in place.
  EXPECT_EQ("ready\n", ready.ReadLine());
  // The child ignores SIGTERM, so Terminate() has to go on to SIGKILL, which cannot be trapped.
  // The code is then 128 + 9 = 137.
  EXPECT_TRUE(process.Terminate(0, /*wait=*/true));
  int exit_code = -1;
  EXPECT_TRUE(process.WaitForExit(&exit_code));
  EXPECT_EQ(128 + SIGKILL, exit_code);
}

TEST(ProcessTest, TheEndingSignalIsToldApartFromAnExitCodeAbove128) {
  // "exit 137" and death by SIGKILL both give the code 137, so the code alone cannot separate
  // them; termination_signal() is 0 for the first and 9 for the second. "ulimit -c 0" keeps the
  // SIGSEGV case from leaving a core file.
  struct Case {
    const char* script;
    int exit_code;
    int signal;
  } cases[] = {
      {"exit 0", 0, 0},
      {"exit 137", 137, 0},
      {"kill -KILL $$", 128 + SIGKILL, SIGKILL},
      {"ulimit -c 0; kill -SEGV $$", 128 + SIGSEGV, SIGSEGV},
  };
  for (const Case& c : cases) {
    Process process = LaunchProcess({"/bin/sh", "-c", c.script}, LaunchOptions());
    ASSERT_TRUE(process.IsValid()) << c.script;
    // Until a wait has collected the child, the signal reads 0, even if the child is already dead.
    EXPECT_EQ(0, process.termination_signal()) << c.script;
    int exit_code = -1;
    EXPECT_TRUE(process.WaitForExit(&exit_code)) << c.script;
    EXPECT_EQ(c.exit_code, exit_code) << c.script;
    EXPECT_EQ(c.signal, process.termination_signal()) << c.script;
    // A duplicate knows what the wait learnt.
    EXPECT_EQ(c.signal, process.Duplicate().termination_signal()) << c.script;
  }
}

TEST(ProcessTest, ADuplicateOutlivesTheOriginalHandle) {
  Process original = LaunchProcess({"/bin/sleep", "1000"}, LaunchOptions());
  ASSERT_TRUE(original.IsValid());
  Process duplicate = original.Duplicate();
  EXPECT_EQ(original.Pid(), duplicate.Pid());
  original.Close();
  // The copy still reaches the child, and waits for it.
  EXPECT_TRUE(duplicate.Terminate(0, /*wait=*/true));
  int exit_code = -1;
  EXPECT_TRUE(duplicate.WaitForExit(&exit_code));
  EXPECT_EQ(128 + SIGTERM, exit_code);
  // Handles without a child behind them can be duplicated too: the copy of the current process is
  // still current, and the copy of an empty handle is still invalid.
  EXPECT_TRUE(Process::Current().Duplicate().is_current());
  EXPECT_FALSE(Process().Duplicate().IsValid());
}

TEST(ProcessTest, WaitsForAProcessThatIsNotAChild) {
  // The shell starts a sleeper in the background and ends at once: the sleeper is this test's grandchild.
  const RunResult shell = RunAndCapture({"/bin/sh", "-c", "sleep 1000 >/dev/null & echo $!"});
  ASSERT_TRUE(shell.launched);
  int pid = 0;
  ASSERT_EQ(1, sscanf(shell.output.c_str(), "%d", &pid));

  Process grandchild(pid);
  ASSERT_TRUE(grandchild.IsValid());
  // Starts at 0 so that the -1 checked at the end must come from the wait.
  int exit_code = 0;
  EXPECT_FALSE(grandchild.WaitForExitWithTimeout(milliseconds(0), &exit_code));
  ASSERT_TRUE(grandchild.Terminate(0, /*wait=*/false));
  EXPECT_TRUE(grandchild.WaitForExit(&exit_code));
  EXPECT_EQ(-1, exit_code);  // not our child: the code is not ours to know
}

TEST(ProcessTest, CurrentProcessAndParents) {
  Process current = Process::Current();
  EXPECT_TRUE(current.IsValid());
  EXPECT_TRUE(current.is_current());
  EXPECT_EQ(getpid(), current.Pid());
  int exit_code;
  // A process cannot wait for its own end, and Terminate() refuses to act on it, so both return
  // false and the test runs on.
  EXPECT_FALSE(current.WaitForExitWithTimeout(milliseconds(0), &exit_code));
  EXPECT_FALSE(current.Terminate(0, false));

  EXPECT_EQ(getppid(), GetParentProcessId(GetCurrentProcId()));
  // No process has an id as high as INT_MAX, so there is no parent to find.
  EXPECT_EQ(kNullProcessId, GetParentProcessId(INT_MAX));
  EXPECT_FALSE(Process().IsValid());
  EXPECT_FALSE(Process().WaitForExit(&exit_code));
}

}  // namespace
}  // namespace base
