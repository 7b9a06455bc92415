/*
 * Checks that Environment reads and writes the real environment of the process, by comparing its
 * answers with getenv() and setenv(). The tests share the variable kName, which the fixture unsets
 * before and after each test so that no value carries over.
 */
#include "engine/base/process/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace base {
namespace {

constexpr char kName[] = "KESTRANE_ENVIRONMENT_TEST_VARIABLE";

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv(kName); }
  void TearDown() override { unsetenv(kName); }
};

TEST_F(EnvironmentTest, SetReadAndRemove) {
  auto environment = Environment::Create();
  std::string value = "untouched";
  EXPECT_FALSE(environment->HasVar(kName));
  EXPECT_FALSE(environment->GetVar(kName, &value));
  // A failed GetVar() leaves the output string as it was.
  EXPECT_EQ("untouched", value);

  ASSERT_TRUE(environment->SetVar(kName, "caf\xC3\xA9"));
  EXPECT_TRUE(environment->GetVar(kName, &value));
  EXPECT_EQ("caf\xC3\xA9", value);
  EXPECT_STREQ("caf\xC3\xA9", getenv(kName));  // the live process environment, not a copy

  EXPECT_TRUE(environment->UnSetVar(kName));
  EXPECT_FALSE(environment->HasVar(kName));
  // Unsetting a variable that is already gone counts as success.
  EXPECT_TRUE(environment->UnSetVar(kName));
}

TEST_F(EnvironmentTest, AnEmptyValueIsPresent) {
  auto environment = Environment::Create();
  ASSERT_TRUE(environment->SetVar(kName, ""));
  std::string value = "x";
  // Empty is not the same as unset: GetVar() succeeds and overwrites the "x".
  EXPECT_TRUE(environment->HasVar(kName));
  EXPECT_TRUE(environment->GetVar(kName, &value));
  EXPECT_EQ("", value);
}

TEST_F(EnvironmentTest, EachAccessorSeesTheCurrentEnvironment) {
  auto first = Environment::Create();
  auto second = Environment::Create();
  // Neither object keeps a snapshot, so a change made through the other one or by setenv() shows
  // in the next read.
  ASSERT_TRUE(first->SetVar(kName, "1"));
  std::string value;
  EXPECT_TRUE(second->GetVar(kName, &value));
  EXPECT_EQ("1", value);
  setenv(kName, "2", 1);
  EXPECT_TRUE(first->GetVar(kName, &value));
  EXPECT_EQ("2", value);
}

TEST_F(EnvironmentTest, RefusesNamesThatCannotBeVariables) {
  auto environment = Environment::Create();
  // The explicit length 3 keeps the NUL inside the string; without it the name would end at "A".
  for (const std::string& name : {std::string(""), std::string("A=B"), std::string("A\0B", 3)}) {
    EXPECT_FALSE(environment->SetVar(name, "v")) << name;
    EXPECT_FALSE(environment->HasVar(name)) << name;
    EXPECT_FALSE(environment->UnSetVar(name)) << name;
  }
  // A value with a NUL inside is refused whole, not cut down to "a", so the variable stays unset.
  EXPECT_FALSE(environment->SetVar(kName, std::string("a\0b", 3)));
  EXPECT_FALSE(environment->HasVar(kName));
}

}  // namespace
}  // namespace base
