/*
 * Checks crash keys from two sides: as the object scripts get from GetCrashKeys, and as entries in
 * the crash annotation list. The fixture publishes that object as a script global and reads it
 * with small scripts. The keys are not held by the fixture, so tests remove the ones they leave
 * set. The fixed keys for process type and platform are read from the annotation list and must
 * stay out of the scripts' object.
 */
#include "src/runtime/crash_keys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "build_fuses.h"
#include "engine/base/process/command_line.h"
#include "engine/crash/annotation.h"
#include "tests/support/node_test_fixture.h"

namespace runtime {
namespace {

class CrashKeysTest : public testing_support::NodeTest {
 protected:
  // The crash keys as script sees them, through a global the test can inspect.
  void PublishCrashKeys() {
    // Both readers below publish again before they look, so they see changes made since the last
    // call. A test that reads crashKeys directly has to do the same.
    context()
        ->Global()
        ->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "crashKeys"), GetCrashKeys(isolate()))
        .Check();
  }
  bool IsListed(const std::string& key) {
    PublishCrashKeys();
    return RunToBool("Object.hasOwn(crashKeys, " + Quote(key) + ")");
  }
  std::string ListedValue(const std::string& key) {
    PublishCrashKeys();
    return RunToString("crashKeys[" + Quote(key) + "]");
  }
  // Nothing is escaped, so the text must hold no single quote, backslash or line break.
  static std::string Quote(const std::string& text) { return "'" + text + "'"; }
};

TEST_F(CrashKeysTest, AKeyOfFortyCharactersIsRefusedWithOneWarning) {
  Run(R"(
    globalThis.warnings = [];
    process.emitWarning = (...args) => { warnings.push(args); };
  )");
  // The two lengths sit on either side of the limit: 39 characters are accepted and 40 are
  // refused.
  const std::string accepted(39, 'a');
  const std::string refused(40, 'b');
  SetCrashKey(accepted, "kept");
  EXPECT_EQ(RunToNumber("warnings.length"), 0);
  SetCrashKey(refused, "dropped");
  ASSERT_EQ(RunToNumber("warnings.length"), 1);
  // Each entry is the argument list of one process.emitWarning call: the message comes first, then
  // the warning's type.
  EXPECT_EQ(RunToString("warnings[0][1]"), "kestrane");
  EXPECT_TRUE(RunToBool("warnings[0][0].includes('" + refused + "') && warnings[0][0].includes('40')"))
      << RunToString("warnings[0][0]");

  EXPECT_EQ(ListedValue(accepted), "kept");
  EXPECT_FALSE(IsListed(refused));
  EXPECT_EQ(crash::AnnotationList::FindSet(refused), nullptr);
  RemoveCrashKey(accepted);
}

TEST_F(CrashKeysTest, ValuesAreCutToTheirMaximumAndTheLastSetWins) {
  // One byte too many, and that byte is the only X: the expected value is all v, so a cut at the
  // wrong end would show.
  std::string value(kMaxCrashValueSize + 1, 'v');
  value.back() = 'X';
  SetCrashKey("long-value", value);
  EXPECT_EQ(ListedValue("long-value"), value.substr(0, kMaxCrashValueSize));

  SetCrashKey("long-value", "short");
  EXPECT_EQ(ListedValue("long-value"), "short");
  RemoveCrashKey("long-value");
}

TEST_F(CrashKeysTest, ListsKeysWithAValueInByteOrderAndForgetsRemovedOnesUntilSetAgain) {
  for (const char* key : {"order-b", "order-\xc3\xa9", "order-B", "order-a", "order-a2", "order-empty"}) {
    SetCrashKey(key, std::string("value of ") + key);
  }
  // An empty value takes the key out of the list, though it had a value before.
  SetCrashKey("order-empty", "");
  // The prefix keeps out keys that do not belong to this test.
  const char* kOwnKeys = "Object.keys(crashKeys).filter(k => k.startsWith('order-')).join(' ')";

  PublishCrashKeys();
  // Byte order, not alphabetical order: B is 0x42, a is 0x61, b is 0x62 and the accented letter
  // starts with 0xc3. A name comes before its own extension, so order-a precedes order-a2.
  EXPECT_EQ(RunToString(kOwnKeys), "order-B order-a order-a2 order-b order-\xc3\xa9");
  EXPECT_EQ(RunToString("typeof crashKeys['order-a']"), "string");

  RemoveCrashKey("order-a");
  // Removing a key that was never set must leave the others alone.
  RemoveCrashKey("order-unknown");
  PublishCrashKeys();
  EXPECT_EQ(RunToString(kOwnKeys), "order-B order-a2 order-b order-\xc3\xa9");

  SetCrashKey("order-a", "back");
  EXPECT_EQ(ListedValue("order-a"), "back");
  PublishCrashKeys();
  EXPECT_EQ(RunToString(kOwnKeys), "order-B order-a order-a2 order-b order-\xc3\xa9");
  for (const char* key : {"order-b", "order-\xc3\xa9", "order-B", "order-a", "order-a2"}) RemoveCrashKey(key);
}

TEST_F(CrashKeysTest, FixedKeysNameTheProcessTypeAndPlatformAndAreNotScriptKeys) {
  // Where the fuse is on, this variable decides the type, so one inherited from the caller's
  // environment would spoil the cases below.
  unsetenv("KESTRANE_SCRIPT_RUNTIME");
  const struct {
    std::vector<std::string> argv;
    // A missing --type and an empty one both mean the browser process.
    const char* expected;
  } kCases[] = {
      {{"kestrane"}, "browser"},
      {{"kestrane", "--type="}, "browser"},
      {{"kestrane", "--type=renderer"}, "renderer"},
      // 20 bytes: only the first 16 fit.
      {{"kestrane", "--type=abcdefghijklmnopqrst"}, "abcdefghijklmnop"},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.expected);
    // Each call replaces the value of the previous case.
    SetProcessTypeCrashKey(base::CommandLine(test_case.argv));
    const crash::Annotation* key = crash::AnnotationList::FindSet(kProcessTypeCrashKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->value(), test_case.expected);
  }

  // The variable counts only in builds with this fuse, so the check is left out of others.
  if (fuses::kRunAsScriptRuntime) {
    // Presence is what counts, also with an empty value, and it wins over the switch.
    setenv("KESTRANE_SCRIPT_RUNTIME", "", 1);
    SetProcessTypeCrashKey(base::CommandLine(std::vector<std::string>{"kestrane", "--type=renderer"}));
    unsetenv("KESTRANE_SCRIPT_RUNTIME");
    EXPECT_EQ(crash::AnnotationList::FindSet(kProcessTypeCrashKey)->value(), "node");
  }

  SetPlatformCrashKey();
  EXPECT_EQ(crash::AnnotationList::FindSet(kPlatformCrashKey)->value(), "win32");
  EXPECT_FALSE(IsListed(kProcessTypeCrashKey));
  EXPECT_FALSE(IsListed(kPlatformCrashKey));
}

// Without a script environment there is nobody to warn; the key is refused all the same.
TEST(CrashKeysWithoutEnvironmentTest, ATooLongKeyIsRefusedQuietly) {
  // 45 characters, well over the 39 that are allowed.
  const std::string key(45, 'q');
  SetCrashKey(key, "value");
  EXPECT_EQ(crash::AnnotationList::FindSet(key), nullptr);
}

}  // namespace
}  // namespace runtime
