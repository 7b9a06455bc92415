/*
 * Checks how the runtime joins the features it turns off itself to those named by the user's
 * switches. One test hands BuildEngineFeatureLists a command line of its own and compares the
 * resulting strings; the other fills the process command line, calls InitializeFeatureList twice
 * and queries the global list. The process command line has to be in place before
 * InitializeFeatureList runs. TearDown clears both globals, which would otherwise carry over into
 * the next test.
 */
#include "src/runtime/feature_list_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/feature_list.h"

namespace runtime {
namespace {

// The leading comma joins this to the user's list: "C" becomes "C," plus the runtime's names, and
// an empty user list leaves the comma at the front.
const std::string kRuntimeDisabled = std::string(",") + kProcessModelFeaturesDisabled + "," +
                                     kWindowStateFeaturesDisabled + "," + kPageLifetimeFeaturesDisabled;

constexpr base::Feature kUserFeature{"UserFeature", base::FEATURE_DISABLED_BY_DEFAULT};
constexpr base::Feature kOtherFeature{"OtherFeature", base::FEATURE_ENABLED_BY_DEFAULT};
// Enabled by default, so a false answer from IsEnabled has to come from the disable list.
const base::Feature kPageLifetimeFeature{kPageLifetimeFeaturesDisabled, base::FEATURE_ENABLED_BY_DEFAULT};

base::CommandLine CommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"kestrane"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return base::CommandLine(argv);
}

class FeatureListSetUpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    base::FeatureList::ClearInstanceForTesting();
    base::CommandLine::Reset();
  }

  // Resets first so that one test can call it again with other arguments.
  static void InitProcessCommandLine(const std::vector<std::string>& arguments) {
    base::CommandLine::Reset();
    std::vector<const char*> argv = {"kestrane"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    ASSERT_TRUE(base::CommandLine::Init(static_cast<int>(argv.size()), argv.data()));
  }
};

TEST_F(FeatureListSetUpTest, RuntimeNamesFollowTheDisableSwitch) {
  const struct {
    std::vector<std::string> arguments;
    std::string enable;
    std::string disable;
  } cases[] = {
      {{}, "", kRuntimeDisabled},
      {{"--enable-features=A,B"}, "A,B", kRuntimeDisabled},
      {{"--disable-features=C"}, "", "C" + kRuntimeDisabled},
      {{"--enable-features=A", "--disable-features= C ,,D"}, "A", " C ,,D" + kRuntimeDisabled},
  };
  // The user's text passes through as typed: the spaces and the empty entry in " C ,,D" stay.
  for (const auto& test_case : cases) {
    const EngineFeatureLists lists = BuildEngineFeatureLists(CommandLine(test_case.arguments));
    EXPECT_EQ(lists.enable, test_case.enable);
    EXPECT_EQ(lists.disable, test_case.disable);
  }
}

TEST_F(FeatureListSetUpTest, InitializesTheProcessListAndMayDoItAgain) {
  InitProcessCommandLine({"--enable-features=UserFeature," + std::string(kPageLifetimeFeaturesDisabled),
                          "--disable-features=OtherFeature"});
  InitializeFeatureList();
  base::FeatureList* list = base::FeatureList::GetInstance();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(base::FeatureList::IsEnabled(kUserFeature));
  EXPECT_FALSE(base::FeatureList::IsEnabled(kOtherFeature));
  // Named by the user and by the runtime: the disable list wins.
  EXPECT_FALSE(base::FeatureList::IsEnabled(kPageLifetimeFeature));
  EXPECT_TRUE(list->IsFeatureOverridden(kProcessModelFeaturesDisabled));
  EXPECT_TRUE(list->IsFeatureOverridden(kWindowStateFeaturesDisabled));

  // Again, with other switches: the same instance, with only the new lists.
  InitProcessCommandLine({});
  InitializeFeatureList();
  EXPECT_EQ(base::FeatureList::GetInstance(), list);
  EXPECT_FALSE(base::FeatureList::IsEnabled(kUserFeature));
  // Back to its default, since the entry from the first --disable-features is gone.
  EXPECT_TRUE(base::FeatureList::IsEnabled(kOtherFeature));
  EXPECT_FALSE(base::FeatureList::IsEnabled(kPageLifetimeFeature));
  // IsEnabled would also be false for a name in the disable list; this shows that no entry is left
  // at all.
  EXPECT_FALSE(list->IsFeatureOverridden("UserFeature"));
}

}  // namespace
}  // namespace runtime
