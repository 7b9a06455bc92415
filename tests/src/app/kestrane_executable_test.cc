// The built executable, started as a user would start it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/launch.h"
#include "engine/base/process/process.h"
#include "src/app/process_entry.h"
#include "src/app/refused_script_runtime_flags.h"
#include "src/runtime/run_as_script_runtime.h"

namespace app {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Each test writes small scripts into a temporary directory, launches the executable as a child
// process with chosen arguments and environment variables, and judges it by its exit code and
// captured output. Start does the launching and returns only once the child has ended;
// StartScriptRuntime goes through it after adding the variable that selects script-runtime mode.
// Tests that call Start without that variable take the main-process road instead.
struct Outcome {
  // Starts at a value other than 0, so that a wait which leaves it untouched cannot pass for a
  // normal end.
  int exit_code = -1;
  std::string out;
  std::string err;
};

class KestraneExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }

  // Writes `source` as a script file and returns its path.
  std::string Script(const std::string& name, const std::string& source) {
    const base::FilePath path = temp_dir_.GetPath().Append(name);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
    // cannot stand in a function that returns a string.
    EXPECT_TRUE(base::WriteFile(path, source));
    return path.value();
  }

  // Runs kestrane with `arguments`; `variables` are set (or, with nullopt, removed) on top of this
  // process's environment. The script-runtime variable is absent unless given.
  Outcome Start(const std::vector<std::string>& arguments,
                std::map<std::string, std::optional<std::string>> variables = {}) {
    std::vector<std::string> argv = {KESTRANE_EXECUTABLE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    base::LaunchOptions options;
    options.environment = std::move(variables);
    // emplace leaves an existing entry alone, so a value given by the caller wins. Without one,
    // nullopt removes a variable that the test process itself may have inherited.
    options.environment.emplace(runtime::kScriptRuntimeVariable, std::nullopt);
    // The counter goes up here only, and the next line reuses it, so the first run writes stdout-1
    // and stderr-1 and a second run in the same test gets files of its own.
    const base::FilePath out_path = temp_dir_.GetPath().Append("stdout-" + std::to_string(++runs_));
    const base::FilePath err_path = temp_dir_.GetPath().Append("stderr-" + std::to_string(runs_));
    // Files instead of pipes: the child can write any amount while this process merely waits,
    // where a full pipe would block both. O_CLOEXEC keeps these descriptor numbers from surviving
    // into the executed program, which is meant to see the files as its standard streams.
    const int out = open(out_path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(err_path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    options.fds_to_remap = {{out, STDOUT_FILENO}, {err, STDERR_FILENO}};
    base::Process process = base::LaunchProcess(argv, options);
    // The launch needs both descriptors open, so they are closed only after it.
    close(out);
    close(err);
    Outcome run;
    EXPECT_TRUE(process.IsValid());
    // The wait has to come before the reads below, since the output is complete only when the
    // child has ended.
    EXPECT_TRUE(process.WaitForExit(&run.exit_code));
    base::ReadFileToString(out_path, &run.out);
    base::ReadFileToString(err_path, &run.err);
    return run;
  }

  // The same in script-runtime mode, with the variable present and empty.
  Outcome StartScriptRuntime(const std::vector<std::string>& arguments,
                             std::map<std::string, std::optional<std::string>> variables = {}) {
    // Once this entry is present, the emplace in Start finds the key taken and does not remove the
    // variable. An empty string means set but empty, unlike nullopt, which means absent.
    variables.emplace(runtime::kScriptRuntimeVariable, "");
    return Start(arguments, std::move(variables));
  }

  base::ScopedTempDir temp_dir_;
  int runs_ = 0;
};

TEST_F(KestraneExecutableTest, ScriptExitCodeIsTheProcessExitCode) {
  // Standard output is compared in full, so a 'not reached' line that did get printed would fail
  // its case. With process.exitCode = 3 the pending timer still prints before the process ends
  // with 3, whereas process.exit(5) runs the exit listener and drops the ten-second timer.
  struct {
    const char* what;
    const char* source;
    int exit_code;
    const char* out;
  } cases[] = {
      {"normal end", "setTimeout(() => console.log('timer'), 1);", 0, "timer\n"},
      {"process.exitCode", "process.exitCode = 3; setTimeout(() => console.log('still runs'), 1);", 3, "still runs\n"},
      {"process.exit in a callback",
       "process.on('exit', (code) => console.log('exit event', code));"
       "setTimeout(() => { process.exit(5); console.log('not reached'); }, 1);"
       "setTimeout(() => console.log('never fires'), 10000);",
       5, "exit event 5\n"},
      {"process.exit while the script loads", "process.exit(7); console.log('not reached');", 7, ""},
      {"process.exit without a code takes process.exitCode", "process.exitCode = 4; process.exit();", 4, ""},
      {"uncaught exception", "console.log('before'); throw new Error('boom from the script');", 1, "before\n"},
      // The environment is torn down with a worker thread still running: it is stopped, not waited for.
      {"process.exit with a busy worker thread",
       "const { Worker } = require('worker_threads');"
       "const worker = new Worker('setInterval(() => {}, 1000); require(\"worker_threads\").parentPort.postMessage(1)',"
       "                          { eval: true });"
       "worker.once('message', () => process.exit(6));",
       6, ""},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same exit.js, which works because the previous child has already
    // ended.
    const Outcome run = StartScriptRuntime({Script("exit.js", c.source)});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.what;
  }
}

TEST_F(KestraneExecutableTest, UncaughtExceptionIsReported) {
  const Outcome run = StartScriptRuntime({Script("throw.js", "throw new Error('boom from the script');")});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_THAT(run.err, HasSubstr("boom from the script"));
}

TEST_F(KestraneExecutableTest, ScriptSeesItsArgumentsAndAnyValueOfTheVariableCounts) {
  const std::string script = Script(
      "argv.js", "console.log(JSON.stringify(process.argv.slice(2)), require('path').basename(process.argv[1]));");
  // The script's arguments differ from the refused flags --test and --watch in letter case, so
  // this also shows that the comparison is case-sensitive.
  for (const char* value : {"", "1", "no"}) {
    const Outcome run = Start({script, "a", "--TEST", "--Watch=x"}, {{runtime::kScriptRuntimeVariable, value}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "[\"a\",\"--TEST\",\"--Watch=x\"] argv.js\n") << "value \"" << value << "\"";
  }
}

TEST_F(KestraneExecutableTest, RefusedFlagEndsWithNineBeforeTheScriptRuns) {
  const std::string script = Script("refused.js", "console.log('ran');");
  // `flag` is the name the message must show, without any value: --watch-path=/tmp is reported as
  // --watch-path. In the last case --inspect-port=0 passes and the --watch behind the script is
  // the one refused.
  struct {
    std::vector<std::string> arguments;
    const char* flag;
  } cases[] = {
      {{"--test", script}, "--test"},
      {{script, "--test"}, "--test"},  // an argument of the script
      {{"--watch-path=/tmp", script}, "--watch-path"},
      {{"--build-snapshot", script}, "--build-snapshot"},
      {{script, "--prof-process"}, "--prof-process"},
      {{"--inspect-port=0", script, "x", "--watch"}, "--watch"},
  };
  for (const auto& c : cases) {
    const Outcome run = StartScriptRuntime(c.arguments);
    EXPECT_EQ(run.exit_code, 9) << c.flag;
    EXPECT_THAT(run.err, HasSubstr(std::string(kRefusedFlagMessagePrefix) + c.flag + kRefusedFlagMessageSuffix));
    EXPECT_THAT(run.out, IsEmpty()) << c.flag;
  }
}

TEST_F(KestraneExecutableTest, FlagThatOnlyBeginsWithARefusedNameIsAccepted) {
  // One near miss stands before the script, where the runtime must accept it as an option of its
  // own; the other stands behind it as a plain script argument.
  const Outcome run = StartScriptRuntime({"--test-only", Script("accepted.js", "console.log('ran');"), "--tests"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "ran\n");
}

TEST_F(KestraneExecutableTest, RuntimeInitialisationErrorsCarryTheProgramPath) {
  const Outcome run = StartScriptRuntime({"--no-such-runtime-flag", Script("x.js", "console.log('ran');")});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_THAT(run.err, StartsWith(std::string(KESTRANE_EXECUTABLE_PATH) + ": "));
  EXPECT_THAT(run.err, HasSubstr("--no-such-runtime-flag"));
  EXPECT_THAT(run.out, IsEmpty());

  const Outcome version = StartScriptRuntime({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // Only the major version is pinned, so a minor or patch update of the runtime does not break the
  // test.
  EXPECT_THAT(version.out, StartsWith("v18."));
}

// The option variable is honoured (the fuse is on in this build), and the process title works as in Node.
TEST_F(KestraneExecutableTest, OptionVariablesAndTheProcessTitleWork) {
  const Outcome run = StartScriptRuntime({Script("title.js",
                                                 "console.log(process.title, process.env.NODE_OPTIONS);"
                                                 "process.title = 'renamed-by-script'; console.log(process.title);")},
                                         {{"NODE_OPTIONS", "--title=kestrane-title-check"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The first line shows the title taken from the option variable and the variable still visible
  // to the script; the second shows the title after the script assigned it.
  EXPECT_EQ(run.out, "kestrane-title-check --title=kestrane-title-check\nrenamed-by-script\n");
}

TEST_F(KestraneExecutableTest, CrashKeysRoundTripAndCrashLeavesAReport) {
  const std::string dumps = temp_dir_.GetPath().Append("dumps").value();
  // The assertions run inside the script: a failed one throws, which gives a non-zero exit code
  // and puts its message in the error output shown below.
  const Outcome keys = StartScriptRuntime({Script("keys.js",
                                                  "const assert = require('assert');"
                                                  "const reporter = process.crashReporter;"
                                                  "reporter.addExtraParameter('alpha', 'one');"
                                                  "reporter.addExtraParameter('beta', 'two');"
                                                  "reporter.removeExtraParameter('alpha');"
                                                  "assert.deepStrictEqual(reporter.getParameters(), { beta: 'two' });"
                                                  "assert.strictEqual(typeof process.crash, 'function');")},
                                          {{"KESTRANE_CRASHDUMP_DIR", dumps}});
  EXPECT_EQ(keys.exit_code, 0) << keys.err;

  const Outcome crash = StartScriptRuntime(
      {Script("crash.js", "process.crashReporter.addExtraParameter('before', 'crash'); process.crash();")},
      {{"KESTRANE_CRASHDUMP_DIR", dumps}});
  // By the usual convention a death by signal is given as 128 plus the signal number, for example
  // 139 for signal 11.
  EXPECT_GE(crash.exit_code, 128) << "ended by a signal";
  // The report's format is the crash reporter's; here it matters that the road set up reporting as "node".
  std::string report;
  // The shell takes the argument after the command string as $0. Quoting it protects the directory
  // path, while the pattern outside the quotes still expands; with no match, cat is given the
  // literal pattern and fails.
  ASSERT_TRUE(base::GetAppOutput({"/bin/sh", "-c", "cat \"$0\"/*.report", dumps}, &report)) << "no report";
  EXPECT_THAT(report, HasSubstr("before=crash"));
  EXPECT_THAT(report, HasSubstr("process_type=node"));
}

TEST_F(KestraneExecutableTest, MainProcessRoadChecksTheCommandLineFirst) {
  const Outcome refused = Start({"myapp:open", "--inject"});
  // The refusal code is -1, of which an exit status keeps the low eight bits, hence 255.
  EXPECT_EQ(refused.exit_code, 255);
  EXPECT_THAT(refused.err, IsEmpty());
  EXPECT_THAT(refused.out, IsEmpty());

  // Accepted, the line reaches the default application, which finds no application at the URL-like path.
  const Outcome accepted = Start(
      {"--user-data-dir=" + temp_dir_.GetPath().Append("user-data").value(), "myapp:open", "--", "--not-a-switch"});
  // Code 1 instead of 255 tells a failed application start from a refused command line. The switch
  // stands before the URL-like argument and the rest behind --, which is what lets the line
  // through.
  EXPECT_EQ(accepted.exit_code, 1);
  EXPECT_THAT(accepted.err, HasSubstr("cannot start the application"));
}

}  // namespace
}  // namespace app
