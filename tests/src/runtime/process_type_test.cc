/*
 * Tests how a process learns its own type from the type switch on its command line. The answers
 * are kept once given, so one process can try only one command line, and the parent test starts a
 * new child for each row of its table. The child prints its answers before and after changing its
 * own switch, and the parent looks for both lines in the captured output.
 */
#include "src/runtime/process_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/process/command_line.h"
#include "tests/support/process_type_test_support.h"

namespace runtime {
namespace {

constexpr char kReportSwitch[] = "report-process-type";
// The same name with its dashes, as the child's command line needs it; HasSwitch takes it without
// them, so the two constants must change together.
constexpr char kReportArgument[] = "--report-process-type";

// std::to_string turns a bool into 0 or 1, hence the form "browser=1 renderer=0 utility=0" in the
// table.
std::string Answers() {
  return "browser=" + std::to_string(IsBrowserProcess()) + " renderer=" + std::to_string(IsRendererProcess()) +
         " utility=" + std::to_string(IsUtilityProcess());
}

// Runs in the children started below: prints the answers, then changes the command line and prints again.
TEST(ProcessTypeChild, Report) {
  // Without this, an ordinary run of all tests would also run the report and change the command
  // line of the shared test process.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kReportSwitch)) {
    GTEST_SKIP() << "runs in the children of ProcessType.AnswersFollowTheTypeSwitchOfTheProcess";
  }
  printf("first: %s type=\"%s\"\n", Answers().c_str(), GetProcessType().c_str());
  base::CommandLine::ForCurrentProcess()->AppendSwitchASCII("type", "utility");
  printf("after change: %s type=\"%s\"\n", Answers().c_str(), GetProcessType().c_str());
}

struct ProcessTypeCase {
  std::vector<std::string> switches;
  std::string answers;
  std::string type;
};

TEST(ProcessType, AnswersFollowTheTypeSwitchOfTheProcess) {
  const ProcessTypeCase kCases[] = {
      {{}, "browser=1 renderer=0 utility=0", ""},
      {{"--type="}, "browser=1 renderer=0 utility=0", ""},
      {{"--type"}, "browser=1 renderer=0 utility=0", ""},
      {{"--type=renderer"}, "browser=0 renderer=1 utility=0", "renderer"},
      {{"--type=Renderer"}, "browser=0 renderer=0 utility=0", "Renderer"},
      {{"--type=renderer2"}, "browser=0 renderer=0 utility=0", "renderer2"},
      {{"--type=utility"}, "browser=0 renderer=0 utility=1", "utility"},
      {{"--type=gpu-process"}, "browser=0 renderer=0 utility=0", "gpu-process"},
      {{"--type=relauncher"}, "browser=0 renderer=0 utility=0", "relauncher"},
  };
  for (const ProcessTypeCase& test_case : kCases) {
    std::vector<std::string> switches = test_case.switches;
    switches.push_back(kReportArgument);
    // Taken after the push, so front() is valid even for the row without switches, which is traced
    // as --report-process-type.
    std::string shown = switches.front();
    SCOPED_TRACE(shown);
    testing_support::ChildRun run = testing_support::RunTestsInChild("ProcessTypeChild.Report", switches);
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    // An exit code of zero is not enough, because a child that skipped its test or matched none
    // can exit with zero too.
    EXPECT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
    EXPECT_NE(run.output.find("first: " + test_case.answers + " type=\"" + test_case.type + "\"\n"), std::string::npos)
        << run.output;
    // The answers were given once and are kept; the switch itself is read anew.
    EXPECT_NE(run.output.find("after change: " + test_case.answers + " type=\"utility\"\n"), std::string::npos)
        << run.output;
  }
}

}  // namespace
}  // namespace runtime
