/*
 * Exercises reading and writing a script object through Dictionary. Most dictionaries come from a
 * script literal by way of FromScript, and the tests then use Get, Set or ConvertFromV8 on them
 * and look at both the returned flag and what was left behind. The common rule is that a failed
 * read or conversion leaves the caller's variable as it was.
 */
#include "engine/gin/dictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/gin/gin_test.h"

namespace gin {
namespace {

class DictionaryTest : public GinTest {
 protected:
  // Starts with a dictionary that has no object and lets the conversion supply one. An object
  // literal needs parentheses around it, or the script parser takes its braces for a block.
  Dictionary FromScript(const char* script) {
    Dictionary dictionary(isolate());
    EXPECT_TRUE(ConvertFromV8(isolate(), Run(script).ToLocalChecked(), &dictionary));
    return dictionary;
  }
};

TEST_F(DictionaryTest, GetLeavesTheOutputAloneUnlessTheValueFits) {
  // __proto__ in a literal sets the prototype, so height is inherited while the other keys are own
  // properties.
  Dictionary options = FromScript("({width: 640, title: 'main', nothing: undefined, __proto__: {height: 480}})");
  int32_t width = 800, height = 600, depth = 24, nothing = 1;
  std::string title = "untitled";
  EXPECT_TRUE(options.Get("width", &width));
  EXPECT_TRUE(options.Get("height", &height)) << "inherited keys count";
  EXPECT_FALSE(options.Get("depth", &depth));
  EXPECT_FALSE(options.Get("nothing", &nothing));
  EXPECT_FALSE(options.Get("width", &title));
  EXPECT_FALSE(options.Get("title", &depth));
  EXPECT_TRUE(options.Get("title", &title));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(nothing, 1);
  EXPECT_EQ(title, "main");

  v8::Local<v8::Value> raw;
  // ConvertFromV8 does accept undefined for this type, so the refusal comes from Get itself.
  EXPECT_FALSE(options.Get("nothing", &raw)) << "undefined counts as absent for every type";
}

TEST_F(DictionaryTest, GetOfAThrowingGetterFailsWithTheExceptionPending) {
  Dictionary options = FromScript("({get broken() { throw new Error('getter failed'); }})");
  // Must be in place before Get runs the getter, so that the exception is held here and can be
  // inspected.
  v8::TryCatch try_catch(isolate());
  int32_t value = 3;
  EXPECT_FALSE(options.Get("broken", &value));
  EXPECT_EQ(value, 3);
  ASSERT_TRUE(try_catch.HasCaught());
  EXPECT_EQ(ToUtf8(try_catch.Exception()), "Error: getter failed");
}

TEST_F(DictionaryTest, SetDefinesOwnDataPropertiesWithoutRunningSetters) {
  Run("globalThis.setterRan = false;");
  // The setter sits on the prototype, where a plain assignment to size would run it. Set has to
  // define an own property on the target instead, which the descriptor check below confirms.
  Dictionary target = FromScript("Object.create({set size(v) { setterRan = true; }})");
  EXPECT_TRUE(target.Set("size", 3));
  EXPECT_TRUE(target.Set(StringToSymbol(isolate(), "name").As<v8::Name>(), std::string("box")));
  SetGlobal("target", target.object());
  EXPECT_FALSE(RunToBool("setterRan"));
  EXPECT_TRUE(RunToBool("Object.getOwnPropertyDescriptor(target, 'size').value === 3 && target.name === 'box'"));

  Dictionary frozen = FromScript("Object.freeze({})");
  // A frozen object accepts no new properties, and Set reports that by returning false.
  EXPECT_FALSE(frozen.Set("size", 3));
  EXPECT_FALSE(Dictionary(isolate()).Set("size", 3)) << "a dictionary without an object refuses writes";
}

TEST_F(DictionaryTest, ComesFromObjectsOnly) {
  Dictionary dictionary = Dictionary::CreateEmpty(isolate());
  v8::Local<v8::Object> original = dictionary.object();
  for (const char* script : {"null", "undefined", "'text'", "1"}) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(ConvertFromV8(isolate(), Run(script).ToLocalChecked(), &dictionary));
    // Comparing the handles checks object identity, so a refused conversion may not swap in
    // another object, not even an empty one.
    EXPECT_EQ(dictionary.object(), original);
  }
  // Arrays and functions are objects, so they are accepted.
  EXPECT_TRUE(ConvertFromV8(isolate(), Run("[]").ToLocalChecked(), &dictionary));
  EXPECT_TRUE(ConvertFromV8(isolate(), Run("(function() {})").ToLocalChecked(), &dictionary));

  Dictionary built = Dictionary::CreateEmpty(isolate());
  built.Set("answer", 42);
  SetGlobal("built", ConvertToV8(isolate(), built));
  EXPECT_EQ(RunToString("JSON.stringify(built)"), R"({"answer":42})");
}

}  // namespace
}  // namespace gin
