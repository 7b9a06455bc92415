// Referrers, permission names and answers, the find-stop action and resource statistics.

#include "src/binding/content_record_converter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

using content::ReferrerPolicy;
using ContentRecordConverterTest = testing_support::BindingTest;

// The table is indexed by the policy's number. Numbers 1 and 6 share one token, so writing is not
// reversible for every policy, and 9 and 10 both give "default".
TEST_F(ContentRecordConverterTest, ReferrerPoliciesAreTheStandardsTokens) {
  const char* expected[] = {"unsafe-url",
                            "strict-origin-when-cross-origin",
                            "no-referrer-when-downgrade",
                            "no-referrer",
                            "origin",
                            "origin-when-cross-origin",
                            "strict-origin-when-cross-origin",
                            "same-origin",
                            "strict-origin",
                            "default",
                            "default"};
  for (int policy = 0; policy <= 10; ++policy) {
    SetGlobal("name", ConvertToScript(isolate(), static_cast<ReferrerPolicy>(policy)));
    EXPECT_EQ(RunToString("name"), expected[policy]) << policy;
  }
  // Reading ignores letter case, and the target starts at another policy so that the assignment
  // shows.
  ReferrerPolicy policy = ReferrerPolicy::kDefault;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("'Same-ORIGIN'").ToLocalChecked(), &policy));
  EXPECT_EQ(policy, ReferrerPolicy::kSameOrigin);
  // None of these is read: "default" although the writer produces it, the token with a leading
  // space because nothing is trimmed, and 4 although that number is written as "origin".
  for (const char* source : {"'default'", "''", "' origin'", "4"}) {
    ReferrerPolicy untouched = ReferrerPolicy::kOrigin;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_EQ(untouched, ReferrerPolicy::kOrigin) << source;
  }
}

// A referrer is read whole or not at all. Both keys must be the object's own, so the last source
// fails: Object.create puts them on the prototype.
TEST_F(ContentRecordConverterTest, ReferrersNeedBothKeys) {
  content::Referrer referrer{net::Url("https://example.com/page"), ReferrerPolicy::kOrigin};
  SetGlobal("referrer", ConvertToScript(isolate(), referrer));
  EXPECT_EQ(RunToString("JSON.stringify(referrer)"), R"({"url":"https://example.com/page","policy":"origin"})");

  content::Referrer read;
  ASSERT_TRUE(ConvertFromScript(isolate(),
                                Run("({ url: 'https://a.example/', policy: 'NO-REFERRER' })").ToLocalChecked(), &read));
  EXPECT_EQ(read.url.spec(), "https://a.example/");
  EXPECT_EQ(read.policy, ReferrerPolicy::kNever);
  for (const char* source : {"({ url: 'https://a.example/' })", "({ policy: 'origin' })",
                             "({ url: 5, policy: 'origin' })", "({ url: 'https://a.example/', policy: 'sometimes' })",
                             "Object.create({ url: 'https://a.example/', policy: 'origin' })"}) {
    // The starting URL differs from those in the sources, so a conversion that stored the URL
    // before refusing the policy would be caught.
    content::Referrer untouched{net::Url("https://kept.example/"), ReferrerPolicy::kSameOrigin};
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_EQ(untouched.url.spec(), "https://kept.example/") << source;
  }
}

// The set folds repeated names together: 51 numbers give 40 names, which are the 39 real ones and
// "unknown". The number of distinct names is lower than that of named types because 8 and 9 are
// both "media".
TEST_F(ContentRecordConverterTest, PermissionTypesHaveThirtyNineNamesAndADefault) {
  std::set<std::string> names;
  for (int type = 0; type <= 50; ++type) {
    SetGlobal("name", ConvertToScript(isolate(), static_cast<content::PermissionType>(type)));
    ASSERT_TRUE(RunToBool("typeof name === 'string'")) << type;
    names.insert(RunToString("name"));
  }
  EXPECT_EQ(names.size(), 40u);
  EXPECT_TRUE(names.count("unknown"));
  // The rows take in both sides of the range (-1 and 49) and 21, a number without a name that lies
  // between named ones.
  struct Case {
    int type;
    const char* name;
  } cases[] = {{0, "unknown"},  {3, "notifications"}, {8, "media"},        {9, "media"},         {43, "openExternal"},
               {44, "serial"},  {45, "hid"},          {46, "usb"},         {48, "fileSystem"},   {49, "unknown"},
               {-1, "unknown"}, {21, "unknown"},      {38, "pointerLock"}, {39, "keyboardLock"}, {42, "fullscreen"}};
  for (const Case& c : cases) EXPECT_EQ(PermissionTypeName(static_cast<content::PermissionType>(c.type)), c.name);
}

// The status is the inverse of the boolean, so true gives 0 and false gives 1. Truthy and falsy
// values such as 1, 0 and null are refused rather than coerced.
TEST_F(ContentRecordConverterTest, PermissionAnswersComeFromBooleansOnly) {
  struct Case {
    const char* source;
    bool converts;
    int32_t status;
  } cases[] = {{"true", true, 0}, {"false", true, 1},   {"1", false, 7},
               {"0", false, 7},   {"'true'", false, 7}, {"null", false, 7}};
  for (const Case& c : cases) {
    // Neither answer writes 7, so finding it afterwards proves that a refused value left the
    // target alone.
    InvertedBool answer{7};
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &answer), c.converts) << c.source;
    EXPECT_EQ(answer.status, c.status) << c.source;
  }
}

TEST_F(ContentRecordConverterTest, FindStopActionsAreExactNames) {
  // Starts at a different action so that the first conversion is visible; the refused name after
  // it must then leave that result in place.
  content::StopFindAction action = content::StopFindAction::kClearSelection;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("'activateSelection'").ToLocalChecked(), &action));
  EXPECT_EQ(action, content::StopFindAction::kActivateSelection);
  EXPECT_FALSE(ConvertFromScript(isolate(), Run("'KeepSelection'").ToLocalChecked(), &action));
  EXPECT_EQ(action, content::StopFindAction::kActivateSelection);
}

TEST_F(ContentRecordConverterTest, ResourceStatistics) {
  content::ResourceTypeStats stats;
  stats.images = {3, 1024, 512};
  // A script number is a double, and 2**53 + 1 lies halfway between two of them. It rounds to the
  // even neighbour, 2**53, which is the 9007199254740992 expected below.
  stats.fonts = {1, (1ULL << 53) + 1, 0};
  SetGlobal("stats", ConvertToScript(isolate(), stats));
  // Types that were never filled in still get their key, so the script sees the same six keys in
  // the same order.
  EXPECT_EQ(RunToString("Object.keys(stats).join()"), "images,scripts,cssStyleSheets,xslStyleSheets,fonts,other");
  EXPECT_EQ(RunToString("JSON.stringify(stats.images)"), R"({"count":3,"size":1024,"liveSize":512})");
  EXPECT_EQ(RunToString("String(stats.fonts.size)"), "9007199254740992");  // past 2**53 precision is lost
}

}  // namespace
}  // namespace binding
