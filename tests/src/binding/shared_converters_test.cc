// The converters that many modules share: paths, text lists, closures, generic values and the end of a child
// process.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/values/values.h"
#include "src/binding/closure_converter.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/process_exit_status_converter.h"
#include "src/binding/url_converter.h"
#include "src/binding/value_converter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

using SharedConvertersTest = testing_support::BindingTest;

TEST_F(SharedConvertersTest, TextsBecomeUtf8WhateverTheirFormInTheEngine) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"'plain ascii'", "plain ascii"},
      {"''", ""},
      {"'caf\\u00e9'", "caf\xC3\xA9"},                                         // one byte per character, not ASCII
      {"'\\u20ac\\ud83d\\ude00'", "\xE2\x82\xAC\xF0\x9F\x98\x80"},             // two bytes per unit, a pair
      {"'a\\udc00'", "a\xEF\xBF\xBD"},                                         // a lone surrogate
      {"'left '.repeat(3) + 'right'.repeat(2)", "left left left rightright"},  // a concatenation
  };
  for (const Case& c : cases) {
    // The target starts non-empty so that the '' case proves something: it passes only if the
    // converter overwrites the text with an empty one.
    std::string text = "previous";
    ASSERT_TRUE(Converter<std::string>::FromScript(isolate(), Run(c.source).ToLocalChecked(), &text)) << c.source;
    EXPECT_EQ(text, c.expected) << c.source;
  }
  // A number is refused, not turned into "7", and the failed conversion leaves the target as it
  // was.
  std::string kept = "kept";
  EXPECT_FALSE(Converter<std::string>::FromScript(isolate(), Run("7").ToLocalChecked(), &kept));
  EXPECT_EQ(kept, "kept");
}

// Null is the odd case: it counts as a successful conversion yet leaves the target alone. It
// differs from '' only in the target afterwards (both return true) and from undefined only in the
// return value (both leave "/previous"), so the loop checks the two results separately.
TEST_F(SharedConvertersTest, PathsComeFromStringsAndNullKeepsTheTarget) {
  const base::FilePath previous("/previous");
  struct Case {
    const char* source;
    bool converts;
    const char* expected;  // the target afterwards
  } cases[] = {
      {"'/a/b'", true, "/a/b"},     {"'relative'", true, "relative"},  {"''", true, ""},
      {"null", true, "/previous"},  {"undefined", false, "/previous"}, {"5", false, "/previous"},
      {"({})", false, "/previous"}, {"['/a']", false, "/previous"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, since an earlier success such as '/a/b' would otherwise be taken
    // for a kept target.
    base::FilePath path = previous;
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &path), c.converts) << c.source;
    EXPECT_EQ(path.value(), c.expected) << c.source;
  }
}

// A list converts as a whole or not at all, into UTF-8 or UTF-16 texts depending on the target's
// element type.
TEST_F(SharedConvertersTest, TextListsNeedArraysOfStringsOnly) {
  const std::vector<std::string> untouched = {"x"};
  std::vector<std::string> texts = untouched;
  std::vector<std::u16string> wide;
  EXPECT_TRUE(ConvertFromScript(isolate(), Run("['a', 'b\\u00e9']").ToLocalChecked(), &texts));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b\xC3\xA9"}));
  EXPECT_TRUE(ConvertFromScript(isolate(), Run("['a', 'b\\u00e9']").ToLocalChecked(), &wide));
  EXPECT_EQ(wide, (std::vector<std::u16string>{u"a", u"b\u00e9"}));
  // `texts` still holds the two entries converted above, so an empty result shows that the
  // converter replaces the target's contents and does not append to them.
  EXPECT_TRUE(ConvertFromScript(isolate(), Run("[]").ToLocalChecked(), &texts));
  EXPECT_TRUE(texts.empty());

  // In the first source 'a' is good and 1 is not, so a converter that filled the target as it went
  // would leave {"a"} behind instead of {"x"}. The third looks like an array, with a length and an
  // index, but is not one and is refused.
  for (const char* source : {"['a', 1, 'c']", "'a'", "({ length: 1, 0: 'a' })", "[null]"}) {
    texts = untouched;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &texts)) << source;
    EXPECT_EQ(texts, untouched) << source;
  }
}

TEST_F(SharedConvertersTest, ClosureCallsTheFunctionWithItselfAsReceiverInItsOwnContext) {
  // The function notes whether its receiver is the function itself and how many arguments came in;
  // its return value of 7 has nowhere to go in a closure and must do no harm.
  Run(R"(
    globalThis.calls = [];
    globalThis.target = function (...args) { calls.push({ self: this === target, args: args.length }); return 7; };
  )");
  base::RepeatingClosure closure;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("target").ToLocalChecked(), &closure));
  closure.Run();
  // A copy of the closure calls the same function, so both runs land in the same `calls` array
  // with identical entries.
  base::RepeatingClosure copy = closure;
  copy.Run();
  EXPECT_EQ(RunToString("JSON.stringify(calls)"), R"([{"self":true,"args":0},{"self":true,"args":0}])");

  // The closure keeps the function alive on its own.
  Run("globalThis.target = undefined;");
  CollectAllGarbage();
  closure.Run();
  // Only the count is checked here: `target` is undefined by now, so the function's own comparison
  // with it no longer tells anything about the receiver.
  EXPECT_EQ(RunToNumber("calls.length"), 3);

  for (const char* source : {"({})", "'f'", "null", "undefined"}) {
    base::RepeatingClosure untouched;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_TRUE(untouched.is_null()) << source;
  }
}

TEST_F(SharedConvertersTest, CallbackWithArgumentsHandsThemConvertedToTheFunction) {
  Run("globalThis.seen = []; globalThis.done = function (...args) { seen.push(args); };");
  // The signature decides how each argument is converted. In the JSON below, false stays a boolean
  // and is not the text "false", and the empty string still arrives as an argument of its own.
  base::RepeatingCallback<void(bool, const std::string&)> done;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("done").ToLocalChecked(), &done));
  done.Run(false, "no printer");
  done.Run(true, "");
  EXPECT_EQ(RunToString("JSON.stringify(seen)"), R"([[false,"no printer"],[true,""]])");
  base::RepeatingCallback<void(int)> untouched;
  // Being an object is not enough: one that cannot be called is refused and the callback stays
  // null.
  EXPECT_FALSE(ConvertFromScript(isolate(), Run("({})").ToLocalChecked(), &untouched));
  EXPECT_TRUE(untouched.is_null());
}

TEST_F(SharedConvertersTest, UrlsComeFromAnyStringEvenOneThatDoesNotParse) {
  net::Url url;
  // Parsing normalizes the text: scheme and host go to lower case and the path /a/../b collapses
  // to /b. The script gets this normalized spec back, not the text it passed in.
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("'HTTPS://Example.com/a/../b'").ToLocalChecked(), &url));
  EXPECT_TRUE(url.is_valid());
  EXPECT_EQ(url.spec(), "https://example.com/b");
  SetGlobal("spec", ConvertToScript(isolate(), url));
  EXPECT_EQ(RunToString("spec"), "https://example.com/b");

  // Success here means only that the value was a string. The same `url`, valid until now, becomes
  // invalid, so code that takes a URL from a script has to ask is_valid() itself.
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("'not a url'").ToLocalChecked(), &url));
  EXPECT_FALSE(url.is_valid());
  // Values that are not strings do fail, and null gets no special treatment as it does for paths.
  // An object with an href is not read as a URL either.
  for (const char* source : {"5", "null", "undefined", "({ href: 'https://example.com/' })"}) {
    net::Url untouched("https://kept.example/");
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_EQ(untouched.spec(), "https://kept.example/") << source;
  }
}

TEST_F(SharedConvertersTest, GenericValuesBecomeTheirJsonEquivalents) {
  base::Value::Dict inner;
  inner.Set("flag", true);
  base::Value::List list;
  list.Append(1);
  list.Append(2.5);
  list.Append("three");
  list.Append(base::Value());
  base::Value::Dict dict;
  // "z" goes in before "a", yet the expected JSON lists a, blob, z: the script sees the
  // dictionary's sorted key order, not the order of insertion.
  dict.Set("z", std::move(inner));
  dict.Set("a", std::move(list));
  dict.Set("blob", base::Value::BlobStorage{1, 2, 3});
  SetGlobal("converted", ConvertToScript(isolate(), base::Value(std::move(dict))));
  // The blob prints as {} because an array buffer has no enumerable properties of its own. That
  // says nothing about its contents, so the next check reads the bytes through a Uint8Array.
  EXPECT_EQ(RunToString("JSON.stringify(converted)"), R"({"a":[1,2.5,"three",null],"blob":{},"z":{"flag":true}})");
  EXPECT_EQ(RunToString("Array.from(new Uint8Array(converted.blob)).join()"), "1,2,3");

  // An empty dictionary (the launch information of the ready event) is an empty object.
  SetGlobal("empty", ConvertToScript(isolate(), base::Value::Dict()));
  EXPECT_EQ(RunToString("Object.prototype.toString.call(empty) + JSON.stringify(empty)"), "[object Object]{}");
}

TEST_F(SharedConvertersTest, EveryTerminationStatusHasOneOfEightTexts) {
  std::set<std::string> texts;
  // The upper bound is included, so the last status is tested too. The set drops repeats: statuses
  // may share a text, but the number of distinct texts must come to eight. A new status with a
  // text of its own changes that count.
  for (int status = 0; status <= base::TERMINATION_STATUS_MAX_ENUM; ++status) {
    SetGlobal("status", ConvertToScript(isolate(), static_cast<ProcessExitStatus>(status)));
    std::string text = RunToString("typeof status === 'string' ? status : '(not a string)'");
    EXPECT_EQ(text, ProcessExitStatusText(static_cast<ProcessExitStatus>(status)));
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), 8u);
  EXPECT_EQ(ProcessExitStatusText(base::TERMINATION_STATUS_NORMAL_TERMINATION), "clean-exit");
  EXPECT_EQ(ProcessExitStatusText(base::TERMINATION_STATUS_PROCESS_CRASHED), "crashed");
}

TEST(SharedConvertersDeathTest, AStatusOutsideTheEnumerationStopsTheProcess) {
  // The threadsafe style starts the test program afresh for the child process instead of carrying
  // on after a bare fork, which matters when the parent may have other threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One past the maximum is the first value that the loop of the test above does not reach.
  EXPECT_DEATH(ProcessExitStatusText(static_cast<ProcessExitStatus>(base::TERMINATION_STATUS_MAX_ENUM + 1)),
               "unknown termination status");
}

}  // namespace
}  // namespace binding
