/*
 * Checks that the application's name and version fall back to their defaults whenever the matching
 * override is empty. The override getters return references to lasting strings, so writing through
 * them changes what later calls read.
 */
#include "src/runtime/application_identity.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

class ApplicationIdentityTest : public ::testing::Test {
 protected:
  // The overrides outlast a single test, so they are emptied here to keep one test's values out of
  // the next.
  void TearDown() override {
    GetApplicationNameOverride().clear();
    GetApplicationVersionOverride().clear();
  }
};

TEST_F(ApplicationIdentityTest, DefaultsAreTheProductsAndOverridesWinUntilEmptiedAgain) {
  EXPECT_EQ(GetApplicationName(), "Kestrane");
  EXPECT_EQ(GetApplicationVersion(), GetDefaultApplicationVersion());
  EXPECT_FALSE(GetDefaultApplicationVersion().empty());

  GetApplicationNameOverride() = "Notes";
  GetApplicationVersionOverride() = "2.3.4";
  EXPECT_EQ(GetApplicationName(), "Notes");
  EXPECT_EQ(GetApplicationVersion(), "2.3.4");
  EXPECT_EQ(GetDefaultApplicationName(), "Kestrane") << "the default does not follow the override";

  // An empty string counts as no override, not as an empty name.
  GetApplicationNameOverride() = "";
  GetApplicationVersionOverride() = "";
  EXPECT_EQ(GetApplicationName(), "Kestrane");
  EXPECT_EQ(GetApplicationVersion(), GetDefaultApplicationVersion());
}

TEST_F(ApplicationIdentityTest, NameAndVersionAreSeparateTexts) {
  GetApplicationNameOverride() = "Notes";
  EXPECT_EQ(GetApplicationVersion(), GetDefaultApplicationVersion());
  // Repeated calls must give the same string, or a value written through one reference would be
  // lost to the next reader.
  EXPECT_EQ(&GetApplicationNameOverride(), &GetApplicationNameOverride());
  EXPECT_NE(static_cast<void*>(&GetApplicationNameOverride()), static_cast<void*>(&GetApplicationVersionOverride()));
}

}  // namespace
}  // namespace runtime
