/*
 * Moves values between script objects and native variables through Dictionary and checks both
 * directions. Reads report success as a bool and write through a pointer, so targets are seeded
 * with values that would reveal an unwanted write. Dictionaries filled from native code are handed
 * to script as globals and inspected there.
 */
#include "src/binding/dictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/functional/bind.h"
#include "src/binding/file_path_converter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

class DictionaryTest : public testing_support::BindingTest {
 protected:
  // The source must evaluate to an object: ToLocalChecked aborts on an empty result, and As only
  // casts, it does not convert a primitive.
  Dictionary DictionaryOf(const char* source) {
    return Dictionary(isolate(), Run(source).ToLocalChecked().As<v8::Object>());
  }
};

TEST_F(DictionaryTest, GetReadsOnlyOwnPropertiesOfTheRightKind) {
  Dictionary options = DictionaryOf(R"(
    const options = Object.create({ inherited: 5 });
    Object.assign(options, { width: 800, modal: true, title: 'x', path: '/tmp/a', count: '3', hidden: 1 });
    Object.defineProperty(options, 'computed', { get() { return 12; } });
    options
  )");
  // The seeds differ from what a lenient read would store: 5 for inherited, 3 for count and true
  // for hidden.
  int32_t width = 0, inherited = -1, count = -1, computed = 0;
  bool modal = false, hidden = false;
  std::string title;
  base::FilePath path;
  EXPECT_TRUE(options.Get("width", &width));
  EXPECT_TRUE(options.Get("modal", &modal));
  EXPECT_TRUE(options.Get("title", &title));
  EXPECT_TRUE(options.Get("path", &path));
  // An own accessor counts as an own property: its getter runs and supplies 12.
  EXPECT_TRUE(options.Get("computed", &computed));
  EXPECT_EQ(width, 800);
  EXPECT_TRUE(modal);
  EXPECT_EQ(title, "x");
  EXPECT_EQ(path.value(), "/tmp/a");
  EXPECT_EQ(computed, 12);

  // Absent, inherited or of the wrong kind: false, and the target keeps its value.
  EXPECT_FALSE(options.Get("missing", &width));
  EXPECT_FALSE(options.Get("inherited", &inherited));
  EXPECT_FALSE(options.Get("count", &count));
  EXPECT_FALSE(options.Get("hidden", &hidden));
  EXPECT_FALSE(options.Get("width", &title));
  EXPECT_FALSE(options.Get("width", &path));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(inherited, -1);
  EXPECT_EQ(count, -1);
  EXPECT_FALSE(hidden);
  EXPECT_EQ(title, "x");

  // The key as a NUL-terminated text rather than a literal.
  const char* key = "width";
  // Cleared first, so that 800 can only come from this read.
  width = 0;
  EXPECT_TRUE(options.Get(std::string_view(key), &width));
  EXPECT_EQ(width, 800);
}

TEST_F(DictionaryTest, PathListsComeOnlyFromArraysOfStrings) {
  Dictionary options = DictionaryOf("({ good: ['/a', 'b/c'], empty: [], mixed: ['/a', 2], text: '/a' })");
  const FilePathList untouched = {base::FilePath("/untouched")};
  FilePathList paths = untouched;
  EXPECT_TRUE(options.Get("good", &paths));
  EXPECT_EQ(paths, (FilePathList{base::FilePath("/a"), base::FilePath("b/c")}));
  // An empty array is a successful read and replaces the two paths stored before.
  EXPECT_TRUE(options.Get("empty", &paths));
  EXPECT_TRUE(paths.empty());
  paths = untouched;
  // The first element is a valid path, so a converter that filled the target as it went would
  // leave '/a' behind. The list is taken whole or not at all.
  EXPECT_FALSE(options.Get("mixed", &paths));
  EXPECT_FALSE(options.Get("text", &paths));
  EXPECT_EQ(paths, untouched);

  // And back: an array of the paths' texts.
  SetGlobal("roundTrip", ConvertToScript(isolate(), FilePathList{base::FilePath("/x"), base::FilePath("y")}));
  EXPECT_EQ(RunToString("JSON.stringify(roundTrip)"), R"(["/x","y"])");
}

TEST_F(DictionaryTest, SetDefinesOwnDataPropertiesAndMethods) {
  Dictionary result = Dictionary::CreateEmpty(isolate());
  EXPECT_TRUE(result.Set("width", 640));
  EXPECT_TRUE(result.Set("title", std::string("t")));
  EXPECT_TRUE(result.Set("path", base::FilePath("/p")));
  EXPECT_TRUE(result.SetMethod("double", [](int32_t value) { return value * 2; }));
  // The callback holds this counter unretained, so it has to outlive the calls made below.
  int once_runs = 0;
  EXPECT_TRUE(result.SetOneTimeMethod(
      "once", base::BindRepeating([](int* runs, CallArguments* /*args*/) { ++*runs; }, base::Unretained(&once_runs))));
  SetGlobal("result", result.GetHandle());
  // JSON.stringify leaves functions out, which is why double and once are missing although both
  // are defined.
  EXPECT_EQ(RunToString("JSON.stringify(result)"), R"({"width":640,"title":"t","path":"/p"})");
  EXPECT_EQ(RunToNumber("result.double(21)"), 42);
  Run("result.once()");
  EXPECT_EQ(RunExpectingException("result.once()"), "Error: One-time function was called more than once");
  EXPECT_EQ(once_runs, 1);

  // A setter on the prototype is not run: the property is defined on the object itself.
  Dictionary guarded = DictionaryOf(R"(
    globalThis.setterRuns = 0;
    Object.create({ set width(v) { ++setterRuns; } })
  )");
  // An ordinary assignment would find the inherited setter, run it and leave setterRuns at 1.
  EXPECT_TRUE(guarded.Set("width", 1));
  EXPECT_EQ(RunToNumber("setterRuns"), 0);

  // A default-constructed dictionary has no object behind it; Set reports that as false.
  EXPECT_FALSE(Dictionary().Set("width", 1));
}

}  // namespace
}  // namespace binding
