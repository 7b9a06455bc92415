// A crashing process leaves a report in the crash-dump directory with the process's annotations, its fixed
// crash keys and the keys its scripts set.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "build_fuses.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/crash/crash_report_reader.h"
#include "engine/crash/crash_reporting.h"
#include "src/runtime/crash_keys.h"
#include "src/runtime/crash_reporter_client.h"
#include "tests/support/node_test_fixture.h"

namespace app {
namespace {

// Death-test children run the test body again from its start, in a process of their own; they inherit the
// dump directory variable that the parent set instead of making a directory of their own.
class SharedDumpDirectory {
 public:
  SharedDumpDirectory() {
    if (const char* inherited = getenv(runtime::kCrashDumpDirectoryVariable)) {
      path_ = base::FilePath(inherited);
      return;
    }
    CHECK(temp_dir_.CreateUniqueTempDir());
    path_ = temp_dir_.GetPath().Append("dumps");
    setenv(runtime::kCrashDumpDirectoryVariable, path_.value().c_str(), 1);
  }
  ~SharedDumpDirectory() {
    if (!temp_dir_.IsValid()) return;
    unsetenv(runtime::kCrashDumpDirectoryVariable);
    base::PathService::RemoveOverrideForTesting(runtime::kCrashDumpsPathKey);
  }
  const base::FilePath& path() const { return path_; }

 private:
  base::ScopedTempDir temp_dir_;
  base::FilePath path_;
};

class CrashReportTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  // A stand-in for the process object's crash-key member: a script function that sets a crash key.
  void DefineAddExtraParameter() {
    v8::Local<v8::Function> function =
        v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
          v8::String::Utf8Value key(info.GetIsolate(), info[0]);
          v8::String::Utf8Value value(info.GetIsolate(), info[1]);
          runtime::SetCrashKey(std::string(*key, key.length()), std::string(*value, value.length()));
        }).ToLocalChecked();
    context()
        ->Global()
        ->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "addExtraParameter"), function)
        .Check();
  }

  // Starts crash reporting the way the plain script runtime does, then faults.
  [[noreturn]] void StartScriptRuntimeReportingAndCrash() {
    if (fuses::kRunAsScriptRuntime) setenv("KESTRANE_SCRIPT_RUNTIME", "", 1);
    runtime::CrashReporterClient::Create();
    if (!crash::InitializeCrashReporting(false, "node")) _exit(3);
    runtime::SetProcessTypeCrashKey(base::CommandLine(std::vector<std::string>{"kestrane", "script.js"}));
    runtime::SetPlatformCrashKey();
    Run("addExtraParameter('script-key', 'set by a script\\nover two lines')");
    volatile uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
    abort();  // not reached
  }
};

TEST_F(CrashReportTest, ACrashOfTheScriptRuntimeLeavesAReportWithItsAnnotationsAndKeys) {
  SharedDumpDirectory dumps;
  DefineAddExtraParameter();
  EXPECT_EXIT(StartScriptRuntimeReportingAndCrash(), ::testing::KilledBySignal(SIGSEGV), "");

  const std::vector<base::FilePath> reports = crash::ListCrashReports(dumps.path());
  ASSERT_EQ(reports.size(), 1u);
  const std::optional<crash::CrashReport> report = crash::ReadCrashReport(reports[0]);
  ASSERT_TRUE(report);

  std::u16string product_name;
  std::u16string version;
  runtime::CrashReporterClient::Get()->GetProductNameAndVersion(&product_name, &version);
  EXPECT_EQ(report->crash.at("signal"), "SIGSEGV");
  EXPECT_EQ(report->annotations.at("prod"), "Kestrane");
  EXPECT_EQ(report->annotations.at("ver"), std::string(version.begin(), version.end()));
  EXPECT_EQ(report->annotations.at("ptype"), "node");
  EXPECT_EQ(report->crash_keys.at("script-key"), "set by a script\nover two lines");
  EXPECT_EQ(report->crash_keys.at(runtime::kPlatformCrashKey), "win32");
  if (fuses::kRunAsScriptRuntime) {
    EXPECT_EQ(report->crash_keys.at(runtime::kProcessTypeCrashKey), "node");
  }
}

}  // namespace
}  // namespace app
