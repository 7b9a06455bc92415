/*
 * Checks how the enable and disable lists, given as comma-separated names, change two features
 * with opposite defaults. Install parses both lists into a new FeatureList and makes it the
 * process-wide instance that FeatureList::IsEnabled consults. As that instance is shared state,
 * the fixture clears it before and after a test.
 */
#include "engine/base/feature_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace base {
namespace {

constexpr Feature kOnByDefault{"OnByDefault", FEATURE_ENABLED_BY_DEFAULT};
constexpr Feature kOffByDefault{"OffByDefault", FEATURE_DISABLED_BY_DEFAULT};

class FeatureListTest : public ::testing::Test {
 protected:
  void SetUp() override { FeatureList::ClearInstanceForTesting(); }
  void TearDown() override { FeatureList::ClearInstanceForTesting(); }

  // Hands the list over to FeatureList. It may be called again without clearing, and the newer
  // list then takes effect.
  static void Install(std::string_view enable, std::string_view disable) {
    auto list = std::make_unique<FeatureList>();
    list->InitializeFromCommandLine(enable, disable);
    FeatureList::SetInstance(std::move(list));
  }
};

// The two flags in a row are the expected states of OnByDefault and OffByDefault. With both names
// enabled and OffByDefault also disabled, the result is true, false. An unknown name such as
// OffByDefaultAndMore changes neither, so a prefix does not match.
TEST_F(FeatureListTest, StateFromTheSwitchLists) {
  const struct {
    std::string enable, disable;
    bool on_by_default_enabled, off_by_default_enabled;
  } cases[] = {
      {"", "", true, false},
      {"OffByDefault", "", true, true},
      {"", "OnByDefault", false, false},
      {" OffByDefault ,,", ",OnByDefault", false, true},          // items are trimmed, empty ones skipped
      {"OffByDefault,OnByDefault", "OffByDefault", true, false},  // disabling wins over enabling
      {"offbydefault", "ONBYDEFAULT", true, false},               // names are exact
      {"OffByDefaultAndMore", "", true, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("enable '" + test.enable + "', disable '" + test.disable + "'");
    Install(test.enable, test.disable);
    EXPECT_EQ(test.on_by_default_enabled, FeatureList::IsEnabled(kOnByDefault));
    EXPECT_EQ(test.off_by_default_enabled, FeatureList::IsEnabled(kOffByDefault));
  }
}

TEST_F(FeatureListTest, ReinitialisingReplacesTheLists) {
  Install("OffByDefault", "OnByDefault");
  // The pointer stays good below because the same object is initialised again, not replaced.
  FeatureList* list = FeatureList::GetInstance();
  ASSERT_NE(nullptr, list);
  EXPECT_TRUE(list->IsFeatureOverridden("OnByDefault"));

  // The earlier overrides are dropped, not merged, so both features return to their defaults.
  // "Other" belongs to no feature declared here, yet its name counts as overridden.
  list->InitializeFromCommandLine("", ",Other");
  EXPECT_TRUE(FeatureList::IsEnabled(kOnByDefault));
  EXPECT_FALSE(FeatureList::IsEnabled(kOffByDefault));
  EXPECT_FALSE(list->IsFeatureOverridden("OnByDefault"));
  EXPECT_TRUE(list->IsFeatureOverridden("Other"));
}

TEST_F(FeatureListTest, WithoutAnInstanceDefaultsHold) {
  EXPECT_EQ(nullptr, FeatureList::GetInstance());
  EXPECT_TRUE(FeatureList::IsEnabled(kOnByDefault));
  EXPECT_FALSE(FeatureList::IsEnabled(kOffByDefault));

  Install("OffByDefault", "");
  Install("", "");  // a second instance replaces the first
  // The enabling from the first list must not leak into the second.
  EXPECT_FALSE(FeatureList::IsEnabled(kOffByDefault));
}

}  // namespace
}  // namespace base
