#include "src/app/process_entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "src/app/crash_handler_entry.h"
#include "src/app/script_runtime_main.h"
#include "src/runtime/process_arguments.h"
#include "src/runtime/run_as_script_runtime.h"
#include "tests/support/scoped_environment_variable.h"

namespace app {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ScopedVariable = testing_support::ScopedEnvironmentVariable;

// The engine's main function in place of the real one, which starts the script engine (once per process).
constexpr int kEngineMainExitCode = 77;
int FakeEngineMain() { return kEngineMainExitCode; }

// Each test starts without a process command line and without kept arguments.
class ProcessEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::CommandLine::Reset();
    runtime::ProcessArguments::Init(0, nullptr);
    SetEngineMainForTesting(&FakeEngineMain);
  }
  void TearDown() override {
    SetEngineMainForTesting(nullptr);
    base::CommandLine::Reset();
    runtime::ProcessArguments::Init(0, nullptr);
  }

  int RunEntry(const std::vector<std::string>& arguments, bool fuse, std::string* error_output) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    ::testing::internal::CaptureStderr();
    const int exit_code = ProcessEntry(static_cast<int>(argv.size()), argv.data(), fuse);
    *error_output = ::testing::internal::GetCapturedStderr();
    return exit_code;
  }
};

TEST_F(ProcessEntryTest, WithTheFuseOffTheVariableLeadsToTheMainProcessRoad) {
  ScopedVariable variable(runtime::kScriptRuntimeVariable, "");
  std::string errors;
  EXPECT_EQ(RunEntry({"kestrane", "script.js"}, /*fuse=*/false, &errors), kEngineMainExitCode);
  EXPECT_EQ(runtime::ProcessArguments::Get(), (std::vector<std::u16string>{u"kestrane", u"script.js"}));
}

TEST_F(ProcessEntryTest, MainProcessRoadKeepsTheRawArgumentsAsUtf16) {
  std::string errors;
  EXPECT_EQ(RunEntry({"/opt/kestrane", "--flag=\xc3\xa9t\xc3\xa9", "app:x", "--", "y"}, /*fuse=*/true, &errors),
            kEngineMainExitCode);
  EXPECT_EQ(runtime::ProcessArguments::Get(),
            (std::vector<std::u16string>{u"/opt/kestrane", u"--flag=\u00e9t\u00e9", u"app:x", u"--", u"y"}));
}

TEST_F(ProcessEntryTest, ArgumentBehindAUrlLikeOneEndsWithMinusOneSilently) {
  std::string errors;
  EXPECT_EQ(RunEntry({"kestrane", "app:x", "y"}, /*fuse=*/true, &errors), kRefusedCommandLineExitCode);
  EXPECT_THAT(errors, IsEmpty());
  EXPECT_THAT(runtime::ProcessArguments::Get(), IsEmpty());
}

TEST_F(ProcessEntryTest, CrashHandlerRoadRunsTheHandlerWithoutKeepingArguments) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  const base::FilePath database = temp_dir.GetPath().Append("reports");
  std::string errors;
  // An unreadable client is no reason to fail: the handler runs without waiting for it. The URL-like
  // argument shows that the main-process road's check is not run either.
  EXPECT_EQ(RunEntry({"kestrane", "--type=crash-handler", "--crash-client-handle=not-a-pid",
                      "--crash-db-path=" + database.value(), "app:x", "y"},
                     /*fuse=*/true, &errors),
            0);
  EXPECT_TRUE(base::DirectoryExists(database));
  EXPECT_THAT(runtime::ProcessArguments::Get(), IsEmpty());

  base::CommandLine::Reset();
  EXPECT_NE(RunEntry({"kestrane", "--type=crash-handler"}, /*fuse=*/true, &errors), 0) << "no database path";
}

std::vector<std::string>* g_logged = nullptr;

bool RecordLogMessage(logging::LogSeverity severity, const char*, int, const std::string& message) {
  if (g_logged && severity == logging::LOGGING_ERROR) g_logged->push_back(message);
  return true;
}

class ScopedLogCapture {
 public:
  ScopedLogCapture() : previous_(logging::GetLogMessageHandler()) {
    g_logged = &messages;
    logging::SetLogMessageHandler(&RecordLogMessage);
  }
  ~ScopedLogCapture() {
    logging::SetLogMessageHandler(previous_);
    g_logged = nullptr;
  }
  std::vector<std::string> messages;

 private:
  logging::LogMessageHandler previous_;
};

// A process started without any argument (argc 0, which Linux hands to a program only through an old kernel or
// a foreign loader), or a command line some other start-up code set up already, cannot be the road's.
TEST_F(ProcessEntryTest, UnusableCommandLineEndsTheScriptRuntimeRoadWithOne) {
  {
    ScopedLogCapture log;
    EXPECT_EQ(RunAsScriptRuntime(0, nullptr), kUnusableCommandLineExitCode);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_THAT(log.messages[0], HasSubstr(kUnusableCommandLineMessage));
  }
  {
    const char* argv[] = {"other"};
    ASSERT_TRUE(base::CommandLine::Init(1, argv));
    ScopedLogCapture log;
    const char* road_argv[] = {"kestrane", "script.js"};
    EXPECT_EQ(RunAsScriptRuntime(2, road_argv), kUnusableCommandLineExitCode);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_THAT(log.messages[0], HasSubstr(kUnusableCommandLineMessage));
  }
}

}  // namespace
}  // namespace app
