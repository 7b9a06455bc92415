/*
 * Runs real crashes in death-test children and checks the report each one leaves on disk, then
 * checks starts of crash reporting that must fail. The parent picks the dump directory and passes
 * it on through the environment; the child installs a FakeClient, starts reporting and crashes;
 * the parent then lists and parses what was written. The client set by SetCrashReporterClient is
 * process-wide, so the tests that run in the test process itself end by setting it back to null.
 */
#include "engine/crash/crash_reporting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/crash/annotation.h"
#include "engine/crash/crash_report_reader.h"
#include "engine/crash/crash_reporter_client.h"
#include "engine/crash/report_writer.h"

namespace crash {
namespace {

class FakeClient : public CrashReporterClient {
 public:
  void GetProductNameAndVersion(std::u16string* product_name, std::u16string* version) override {
    *product_name = u"Product";
    *version = u"1.2.3";
  }
  // An empty dump_location plays the client without a directory: the answer is false and *location
  // stays untouched.
  bool GetCrashDumpLocation(base::FilePath* location) override {
    if (dump_location.empty()) return false;
    *location = dump_location;
    return true;
  }
  bool GetUploadToServer() override { return false; }
  bool IsUploadDisabled() override { return true; }
  bool GetSecondUploadFlag() override { return false; }
  bool GetThirdUploadFlag() override { return false; }
  void GetUploadUrl(std::string* url) override { url->clear(); }
  void GetProcessAnnotations(std::map<std::string, std::string>* annotations) override {
    *annotations = process_annotations;
  }
  // Exact match, so an empty set refuses every type. The set looks up by std::string, hence the
  // copy of the view.
  bool EnableCrashReportingForProcess(std::string_view process_type) override {
    return enabled_types.contains(std::string(process_type));
  }

  base::FilePath dump_location;
  std::map<std::string, std::string> process_annotations;
  std::set<std::string> enabled_types;
};

// Death-test children run the test body again from its start, in a process of their own; they take the
// parent's directory from the environment instead of making one.
class SharedDumpDirectory {
 public:
  static constexpr char kVariable[] = "CRASH_REPORTING_TEST_DUMP_DIR";

  // The variable alone tells parent from child. When it is set, temp_dir_ never gets a directory,
  // and the destructor takes that to mean that this object owns nothing.
  SharedDumpDirectory() {
    if (const char* inherited = getenv(kVariable)) {
      path_ = base::FilePath(inherited);
      return;
    }
    CHECK(temp_dir_.CreateUniqueTempDir());
    // Not created yet: starting crash reporting creates it.
    path_ = temp_dir_.GetPath().Append("nested").Append("dumps");
    // Has to happen before EXPECT_EXIT starts the child, which inherits the environment as it is
    // at that moment.
    setenv(kVariable, path_.value().c_str(), 1);
  }
  // Only the owner clears the variable. Left set, it would make the next case in this process take
  // over a directory that is deleted along with temp_dir_.
  ~SharedDumpDirectory() {
    if (temp_dir_.IsValid()) unsetenv(kVariable);
  }

  const base::FilePath& path() const { return path_; }

 private:
  base::ScopedTempDir temp_dir_;
  base::FilePath path_;
};

// Address 8 lies in the lowest page, which is normally unmapped, so the store raises SIGSEGV.
[[noreturn]] void FaultOnBadAddress() {
  // Through a volatile, so that the compiler sees no constant bad address to complain about.
  volatile uintptr_t address = 8;
  *reinterpret_cast<volatile int*>(address) = 1;
  abort();  // not reached
}
[[noreturn]] void TrapInstruction() { __builtin_trap(); }
[[noreturn]] void Abort() { abort(); }
[[noreturn]] void FailCheck() {
  CHECK(false) << "on purpose";
  abort();
}
// Integer division by zero does not trap on every processor; raise() delivers SIGFPE regardless.
[[noreturn]] void RaiseFloatingPointSignal() {
  raise(SIGFPE);
  abort();
}
[[noreturn]] void RaiseBusSignal() {
  raise(SIGBUS);
  abort();
}
// Deep enough to run off the end of any thread stack.
int Recurse(int depth) {
  if (depth < 0) return 0;  // never: keeps the compiler from calling the recursion endless
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  // The addition after the call, with a volatile operand, keeps this from being turned into a loop
  // that uses no stack. With at least 1 KiB per level, an 8 MiB stack is used up in fewer than
  // 8192 calls, long before depth could overflow.
  return Recurse(depth + 1) + frame[0];
}
[[noreturn]] void OverflowTheStack() {
  Recurse(0);
  abort();
}

// One row of the table: the crash to cause, the two arguments for InitializeCrashReporting, and
// the signal and "ptype" the parent must find. The name becomes part of the test's name, so gtest
// allows only letters, digits and underscores in it.
struct CrashCase {
  const char* name;
  void (*crash)();
  int signal_number;
  bool initial_client;
  const char* process_type;
  const char* expected_ptype;
};

// Runs in the death-test child.
[[noreturn]] void StartReportingAndCrash(const CrashCase& crash_case, const base::FilePath& dump_directory) {
  static FakeClient client;
  client.dump_location = dump_directory;
  // GetProductNameAndVersion says "1.2.3", yet the report is expected to hold "1.2.3-client": a
  // "ver" among the process annotations takes precedence.
  client.process_annotations = {{"channel", "beta"}, {"ver", "1.2.3-client"}};
  client.enabled_types = {"renderer", "gpu"};
  SetCrashReporterClient(&client);
  static base::NoDestructor<StringAnnotation<64>> key("crashing-key");
  static base::NoDestructor<StringAnnotation<64>> cleared_key("cleared-key");
  key->Set("value\nwith a line feed");
  // A key that once had a value and lost it must not appear in the report, not even as an empty
  // entry.
  cleared_key->Set("set");
  cleared_key->Clear();
  // Exit code 3 is no death by signal, so a refused start fails the KilledBySignal check instead
  // of passing for a crash.
  if (!InitializeCrashReporting(crash_case.initial_client, crash_case.process_type)) _exit(3);
  crash_case.crash();
  abort();  // not reached
}

class CrashReportingTest : public ::testing::TestWithParam<CrashCase> {
 protected:
  // "threadsafe" executes the test binary anew for the child instead of only forking, so the child
  // does not start from a copy of a process with threads. The flag must be set before EXPECT_EXIT
  // is reached.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(CrashReportingTest, ACrashLeavesOneReportAndEndsTheProcessWithItsSignal) {
  const CrashCase& crash_case = GetParam();
  SharedDumpDirectory dumps;

  // The child never gets past this statement; what follows runs in the parent, after the child's
  // death. KilledBySignal demands that the process die of the original signal, so a handler that
  // wrote the report and then exited normally would fail here. The empty pattern accepts whatever
  // the child printed.
  EXPECT_EXIT(StartReportingAndCrash(crash_case, dumps.path()), ::testing::KilledBySignal(crash_case.signal_number),
              "");

  const std::vector<base::FilePath> reports = ListCrashReports(dumps.path());
  ASSERT_EQ(reports.size(), 1u);
  const std::optional<CrashReport> report = ReadCrashReport(reports[0]);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->crash.at("signal"), CrashSignalName(crash_case.signal_number));
  EXPECT_EQ(report->crash.at("signal-number"), std::to_string(crash_case.signal_number));
  // The parent does not learn the child's pid, so only an unfilled value can be ruled out.
  EXPECT_NE(report->crash.at("pid"), "0");
  // Compares the whole map, so an annotation too many fails as well as a missing one.
  EXPECT_EQ(
      report->annotations,
      (std::map<std::string, std::string>{
          {"channel", "beta"}, {"prod", "Product"}, {"ptype", crash_case.expected_ptype}, {"ver", "1.2.3-client"}}));
  EXPECT_EQ(report->crash_keys.at("crashing-key"), "value\nwith a line feed");
  EXPECT_FALSE(report->crash_keys.contains("cleared-key"));
}

// SIGSEGV is here twice because a stack overflow leaves the handler no room on the faulting stack:
// it can run only on an alternate one. The rows with initial_client false need their type in the
// child's enabled_types.
INSTANTIATE_TEST_SUITE_P(Signals, CrashReportingTest,
                         ::testing::Values(CrashCase{"BadAddress", FaultOnBadAddress, SIGSEGV, true, "", "browser"},
                                           CrashCase{"StackOverflow", OverflowTheStack, SIGSEGV, true, "", "browser"},
                                           CrashCase{"Trap", TrapInstruction, SIGILL, false, "renderer", "renderer"},
                                           CrashCase{"Abort", Abort, SIGABRT, true, "", "browser"},
                                           CrashCase{"FailedCheck", FailCheck, SIGABRT, true, "", "browser"},
                                           CrashCase{"FloatingPoint", RaiseFloatingPointSignal, SIGFPE, false, "gpu",
                                                     "gpu"},
                                           CrashCase{"Bus", RaiseBusSignal, SIGBUS, true, "", "browser"}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST(CrashReportingStartTest, RefusesATypeTheClientDoesNotEnableAndAClientWithoutDirectory) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  static FakeClient client;
  client.dump_location = temp_dir.GetPath().Append("dumps");
  client.enabled_types = {"renderer"};
  SetCrashReporterClient(&client);

  EXPECT_FALSE(InitializeCrashReporting(false, "utility"));
  EXPECT_FALSE(base::PathExists(client.dump_location)) << "a refused start changes nothing";

  client.dump_location = base::FilePath();
  // The crash cases start an initial client with an empty type that enabled_types does not list,
  // so it is the missing directory, not the type, that is refused here.
  EXPECT_FALSE(InitializeCrashReporting(true, ""));

  // A directory that cannot be made: its parent is a file.
  ASSERT_TRUE(base::WriteFile(temp_dir.GetPath().Append("file"), "x"));
  client.dump_location = temp_dir.GetPath().Append("file").Append("dumps");
  EXPECT_FALSE(InitializeCrashReporting(true, ""));
  SetCrashReporterClient(nullptr);
}

// Points at a vector on the running test's stack and is non-null only while that test collects;
// the log handler is a plain function and cannot capture it.
std::vector<std::string>* g_warnings = nullptr;
bool CaptureWarnings(logging::LogSeverity severity, const char*, int, const std::string& message) {
  if (severity == logging::LOGGING_WARNING && g_warnings) g_warnings->push_back(message);
  return true;
}

TEST(CrashReportingStartTest, ADirectoryThatExistsButCannotBeWrittenIntoIsSaidOnce) {
  // Whoever may write anywhere cannot show this.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  static FakeClient client;
  client.dump_location = temp_dir.GetPath().Append("dumps");
  ASSERT_TRUE(base::CreateDirectory(client.dump_location));
  // Mode 0555 allows listing and entering but no writing: the directory is there, so only an
  // attempt to write can reveal the problem.
  ASSERT_EQ(0, chmod(client.dump_location.value().c_str(), 0555));
  SetCrashReporterClient(&client);
  std::vector<std::string> warnings;
  g_warnings = &warnings;
  const logging::LogMessageHandler previous = logging::GetLogMessageHandler();
  logging::SetLogMessageHandler(&CaptureWarnings);

  EXPECT_FALSE(InitializeCrashReporting(true, ""));

  // Undone before the ASSERT below, which returns from the test when it fails and would leave the
  // handler in place with a pointer to a dead vector.
  logging::SetLogMessageHandler(previous);
  g_warnings = nullptr;
  SetCrashReporterClient(nullptr);
  chmod(client.dump_location.value().c_str(), 0755);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0],
              ::testing::HasSubstr("cannot write into the crash-dump directory " + client.dump_location.value()));
}

}  // namespace
}  // namespace crash
