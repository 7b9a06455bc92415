/*
 * Checks that the feature questions scripts can ask have fixed answers, whatever the arguments and
 * whatever the process type. One script loads the linked binding, calls its exports and joins the
 * answers into a line. That line is compared here, and again in child processes started with
 * different types, which print it for the parent to search for.
 */
#include "src/common/api/features_module.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/src/common/api/common_modules_test_support.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/process_type_test_support.h"

namespace api {
namespace {

// Names and order both matter: an export that is added, removed or moved changes the joined line
// and fails the tests.
constexpr char kExpectedAnswers[] =
    "isBuiltinSpellCheckerEnabled=true,isPdfViewerEnabled=true,isFakeLocationProviderEnabled=false,"
    "isPrintingEnabled=true,isCastingEnabled=false,isExtensionsEnabled=true";

// Every export in order with its answer, each called with arguments that it ignores.
constexpr char kReportAnswers[] = R"(
  (() => {
    const features = process._linkedBinding('kestrane_features');
    return Object.keys(features).map((name) => {
      const answers = [features[name](), features[name](1, 'x', {}), features[name].call(null, undefined)];
      return answers.every((answer) => answer === answers[0]) ? `${name}=${answers[0]}` : `${name} varies`;
    }).join();
  })())";

class FeaturesModuleTest : public testing_support::BindingTest {};

TEST_F(FeaturesModuleTest, AnswersAreFixedWhateverTheArguments) {
  EXPECT_EQ(RunToString(kReportAnswers), kExpectedAnswers);
}

// Runs in the children started below.
TEST_F(FeaturesModuleTest, ReportInChild) {
  // Without the switch this is an ordinary run of the whole executable, where the report has no
  // reader.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch("report-features")) {
    GTEST_SKIP() << "runs in the children of FeaturesModuleTest.SameAnswersInEveryProcessType";
  }
  // The prefix and the line break frame the answers, so the parent matches the complete line and
  // an extra export at its end would not pass.
  printf("answers: %s\n", RunToString(kReportAnswers).c_str());
}

// The type is given on the command line at start, so each type needs a process of its own.
TEST(FeaturesModule, SameAnswersInEveryProcessType) {
  for (const char* type : {"--type=renderer", "--type=utility", "--type=gpu-process"}) {
    SCOPED_TRACE(type);
    testing_support::ChildRun run =
        testing_support::RunTestsInChild("FeaturesModuleTest.ReportInChild", {type, "--report-features"});
    // Checked first, because a child that failed or crashed may have printed nothing to compare.
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    EXPECT_NE(run.output.find(std::string("answers: ") + kExpectedAnswers + "\n"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace api
