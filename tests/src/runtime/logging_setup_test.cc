/*
 * Covers the path from switches and environment variables to the logging state of the process.
 * ComputeLoggingSetUp is tested as a calculation through tables of cases, the log file helpers by
 * direct calls, and SetUpLogging by writing real messages and reading the file back. Environment
 * variables, the DIR_LOGS override, the minimum level, the log destination and the message handler
 * are shared by the whole process. The fixture therefore starts from unset variables and puts the
 * shared state back after each test.
 */
#include "src/runtime/logging_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/environment.h"
#include "engine/base/process/process.h"

namespace runtime {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The destination expected when logging is on but no file is to be used.
constexpr uint32_t kStandardError = logging::LOG_TO_STDERR | logging::LOG_TO_SYSTEM_DEBUG_LOG;

base::CommandLine CommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"kestrane"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return base::CommandLine(argv);
}

class LoggingSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // The default log file lies in DIR_LOGS, so the override keeps it inside the temporary
    // directory.
    ASSERT_TRUE(base::PathService::Override(base::DIR_LOGS, temp_dir_.GetPath()));
    for (const char* name : {kEnableLoggingVariable, kLogFileVariable}) {
      std::string value;
      // Remembers just the variables that were set, so TearDown can tell an absent variable from
      // an empty one.
      if (environment_->GetVar(name, &value)) saved_variables_.emplace_back(name, value);
      environment_->UnSetVar(name);
    }
    saved_level_ = logging::GetMinLogLevel();
  }

  void TearDown() override {
    // Unsets before restoring: a variable that a test set but that was absent beforehand is not in
    // saved_variables_ and has to disappear.
    for (const char* name : {kEnableLoggingVariable, kLogFileVariable}) environment_->UnSetVar(name);
    for (const auto& [name, value] : saved_variables_) environment_->SetVar(name, value);
    base::PathService::RemoveOverrideForTesting(base::DIR_LOGS);
    logging::SetMinLogLevel(saved_level_);
    logging::InitLogging(logging::LoggingSettings());
    // InitLogging does not cover the items in the line prefix. SetUpLogging changes them, as the
    // process id at the start of its lines shows, so they are put back separately.
    logging::SetLogItems(false, false, true, false);
    logging::SetLogMessageHandler(nullptr);
  }

  // An empty optional unsets the variable, while an empty string sets it to nothing. The two
  // differ: an empty logging variable turns logging on, an absent one does not.
  void SetVariables(const std::optional<std::string>& enable_logging, const std::optional<std::string>& log_file) {
    if (enable_logging)
      environment_->SetVar(kEnableLoggingVariable, *enable_logging);
    else
      environment_->UnSetVar(kEnableLoggingVariable);
    if (log_file)
      environment_->SetVar(kLogFileVariable, *log_file);
    else
      environment_->UnSetVar(kLogFileVariable);
  }

  std::string DefaultLogFile() const { return temp_dir_.GetPath().Append(kDefaultLogFileName).value(); }

  std::unique_ptr<base::Environment> environment_ = base::Environment::Create();
  std::vector<std::pair<std::string, std::string>> saved_variables_;
  logging::LogSeverity saved_level_ = logging::LOGGING_INFO;
  base::ScopedTempDir temp_dir_;
};

// The table follows three rules. Logging is on when the switch or the logging variable is present,
// whatever its value. It goes to a file when a non-empty log file is named, or when the word is
// "file" and the call is not early. The old file is kept for a child process, and for a late call
// with a named file: the early call already logs to that file, so deleting it later would lose
// those lines. With the word "file" alone the early call uses standard error, so the late call has
// nothing to keep.
TEST_F(LoggingSetUpTest, SettingsFollowTheSwitchesTheVariablesAndTheCall) {
  enum Call { kEarly, kLate, kChild };
  // A marker that the loop replaces with DefaultLogFile(), whose path differs from run to run with
  // the temporary directory.
  constexpr char kDefault[] = "<default>";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> enable_logging_variable;
    std::optional<std::string> log_file_variable;
    Call call;
    uint32_t destination;
    std::string log_file;  // kDefault: the default log file
    logging::OldFileDeletionState old_file;
  } cases[] = {
      {"nothing asked", {}, {}, {}, kEarly, logging::LOG_NONE, "", logging::DELETE_OLD_LOG_FILE},
      {"a log file alone turns nothing on",
       {"--log-file=/x/a.log"},
       {},
       "/x/b.log",
       kLate,
       logging::LOG_NONE,
       "",
       logging::APPEND_TO_OLD_LOG_FILE},
      {"bare switch", {"--enable-logging"}, {}, {}, kEarly, kStandardError, "", logging::DELETE_OLD_LOG_FILE},
      {"bare switch, child",
       {"--enable-logging", "--type=renderer"},
       {},
       {},
       kChild,
       kStandardError,
       "",
       logging::APPEND_TO_OLD_LOG_FILE},
      {"another word", {"--enable-logging=stderr"}, {}, {}, kLate, kStandardError, "", logging::DELETE_OLD_LOG_FILE},
      {"file word, early call",
       {"--enable-logging=file"},
       {},
       {},
       kEarly,
       kStandardError,
       "",
       logging::DELETE_OLD_LOG_FILE},
      {"file word, late call",
       {"--enable-logging=file"},
       {},
       {},
       kLate,
       logging::LOG_TO_FILE,
       kDefault,
       logging::DELETE_OLD_LOG_FILE},
      {"file word, child",
       {"--enable-logging=file", "--type=utility"},
       {},
       {},
       kChild,
       logging::LOG_TO_FILE,
       kDefault,
       logging::APPEND_TO_OLD_LOG_FILE},
      {"log file, early call",
       {"--enable-logging", "--log-file=/x/a.log"},
       {},
       {},
       kEarly,
       logging::LOG_TO_FILE,
       "/x/a.log",
       logging::DELETE_OLD_LOG_FILE},
      {"log file, late call",
       {"--enable-logging=stderr", "--log-file=/x/a.log"},
       {},
       {},
       kLate,
       logging::LOG_TO_FILE,
       "/x/a.log",
       logging::APPEND_TO_OLD_LOG_FILE},
      {"log file, child",
       {"--enable-logging", "--log-file=/x/a.log", "--type=renderer"},
       {},
       {},
       kChild,
       logging::LOG_TO_FILE,
       "/x/a.log",
       logging::APPEND_TO_OLD_LOG_FILE},
      {"log file variable",
       {"--enable-logging"},
       {},
       "/x/b.log",
       kEarly,
       logging::LOG_TO_FILE,
       "/x/b.log",
       logging::DELETE_OLD_LOG_FILE},
      {"the switch's log file wins",
       {"--enable-logging", "--log-file=/x/a.log"},
       {},
       "/x/b.log",
       kLate,
       logging::LOG_TO_FILE,
       "/x/a.log",
       logging::APPEND_TO_OLD_LOG_FILE},
      {"an empty log-file switch leaves the variable's",
       {"--enable-logging", "--log-file="},
       {},
       "/x/b.log",
       kLate,
       logging::LOG_TO_FILE,
       "/x/b.log",
       logging::APPEND_TO_OLD_LOG_FILE},
      {"an empty log-file variable names nothing",
       {"--enable-logging=file"},
       {},
       "",
       kLate,
       logging::LOG_TO_FILE,
       kDefault,
       logging::DELETE_OLD_LOG_FILE},
      {"logging variable, file word",
       {},
       "file",
       {},
       kLate,
       logging::LOG_TO_FILE,
       kDefault,
       logging::DELETE_OLD_LOG_FILE},
      {"logging variable, empty", {}, "", {}, kLate, kStandardError, "", logging::DELETE_OLD_LOG_FILE},
      {"the switch's value wins over the variable's",
       {"--enable-logging"},
       "file",
       {},
       kLate,
       kStandardError,
       "",
       logging::DELETE_OLD_LOG_FILE},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    SetVariables(test_case.enable_logging_variable, test_case.log_file_variable);
    // kLate and kChild both pass false here; what makes a case a child is the --type switch among
    // its arguments.
    const LoggingSetUp set_up = ComputeLoggingSetUp(CommandLine(test_case.arguments), test_case.call == kEarly);
    const logging::LoggingSettings& settings = set_up.settings;
    EXPECT_EQ(settings.logging_dest, test_case.destination);
    EXPECT_EQ(settings.log_file_path, test_case.log_file == kDefault ? DefaultLogFile() : test_case.log_file);
    // The lock is expected exactly when the destination includes a file, so the table needs no
    // column for it.
    EXPECT_EQ(settings.lock_log,
              test_case.destination & logging::LOG_TO_FILE ? logging::LOCK_LOG_FILE : logging::DONT_LOCK_LOG_FILE);
    EXPECT_EQ(settings.delete_old, test_case.old_file);
    // None of the cases has --log-level, so no level may be reported.
    EXPECT_EQ(set_up.min_level, std::nullopt);
  }
}

// The whole value must be a number from 0 to 3: "2x" is refused although it starts with a digit,
// and so are "4" and "-1" just outside the range.
TEST_F(LoggingSetUpTest, OnlyTheFourLevelsAreTaken) {
  const struct {
    const char* value;
    std::optional<logging::LogSeverity> level;
  } cases[] = {
      {"0", logging::LOGGING_INFO},
      {"1", logging::LOGGING_WARNING},
      {"2", logging::LOGGING_ERROR},
      {"3", logging::LOGGING_FATAL},
      {"4", std::nullopt},
      {"-1", std::nullopt},
      {"two", std::nullopt},
      {"2x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.value);
    const base::CommandLine command_line = CommandLine({std::string("--log-level=") + test_case.value});
    EXPECT_EQ(ComputeLoggingSetUp(command_line, false).min_level, test_case.level);
  }
  // Verbose logging chosen before is kept.
  logging::SetMinLogLevel(logging::LOGGING_VERBOSE);
  EXPECT_EQ(ComputeLoggingSetUp(CommandLine({"--log-level=2"}), false).min_level, std::nullopt);
}

// SetUp has unset both variables, so the first checks see the switch alone. An empty switch counts
// as not given, a relative path comes back unchanged instead of being placed in DIR_LOGS, and the
// variable is used when there is no switch.
TEST_F(LoggingSetUpTest, ResolvesTheLogFile) {
  EXPECT_FALSE(IsLogFileGiven(CommandLine({"--log-file="})));
  EXPECT_EQ(ResolveLogFilePath(CommandLine({})).value(), DefaultLogFile());
  EXPECT_TRUE(IsLogFileGiven(CommandLine({"--log-file=relative.log"})));
  EXPECT_EQ(ResolveLogFilePath(CommandLine({"--log-file=relative.log"})).value(), "relative.log");
  SetVariables(std::nullopt, "/x/b.log");
  EXPECT_TRUE(IsLogFileGiven(CommandLine({})));
  EXPECT_EQ(ResolveLogFilePath(CommandLine({})).value(), "/x/b.log");
}

// The message handler is a plain function pointer without room for state, so it finds the running
// test's vector through this global.
std::vector<std::string>* g_messages = nullptr;

bool KeepMessage(logging::LogSeverity, const char*, int, const std::string& message) {
  g_messages->push_back(message);
  // True marks the message as handled, which keeps the logging code from writing it elsewhere as
  // well.
  return true;
}

TEST_F(LoggingSetUpTest, SetUpWritesToTheLogFileAndReportsOneThatCannotBeOpened) {
  const base::FilePath log_file = temp_dir_.GetPath().Append("run.log");
  // Level 1 is LOGGING_WARNING, so of the two messages below the INFO one is dropped and the
  // WARNING one reaches the file.
  SetUpLogging(CommandLine({"--enable-logging", "--log-file=" + log_file.value(), "--log-level=1"}), true);
  EXPECT_EQ(logging::GetMinLogLevel(), logging::LOGGING_WARNING);
  LOG(INFO) << "below the level";
  LOG(WARNING) << "written to the file";
  std::string text;
  // Read while logging still has the file in use: a message must be in the file once its LOG
  // statement is done.
  ASSERT_TRUE(base::ReadFileToString(log_file, &text));
  EXPECT_THAT(text, StartsWith("[" + std::to_string(base::GetCurrentProcId()) + ":"));
  EXPECT_THAT(text, HasSubstr("written to the file"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("below the level")));

  std::vector<std::string> messages;
  // Set before the handler is installed and cleared after it is removed, since the handler uses
  // the pointer without a check.
  g_messages = &messages;
  logging::SetLogMessageHandler(&KeepMessage);
  // The directory "none" does not exist, so the log file cannot be opened. The handler is already
  // in place and catches the report made during the call.
  SetUpLogging(CommandLine({"--enable-logging", "--log-file=" + temp_dir_.GetPath().Append("none/x.log").value()}),
               false);
  logging::SetLogMessageHandler(nullptr);
  g_messages = nullptr;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], StartsWith("Failed to init logging: "));
}

}  // namespace
}  // namespace runtime
