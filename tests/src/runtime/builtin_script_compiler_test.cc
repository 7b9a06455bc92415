/*
 * Checks when BuiltinScriptCompiler takes a code cache and when it falls back to the source.
 * MakeCache produces genuine cache bytes with a throwaway compiler, and Difference compiles and
 * calls a small script through the compiler under test. The computed result shows that the right
 * code ran, while counts() shows whether a cache was accepted, rejected or not tried.
 */
#include "src/runtime/builtin_script_compiler.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/node_test_fixture.h"

namespace runtime {
namespace {

// The source is a function body whose a and b get their meaning from the parameter list given to
// Compile. Subtraction depends on their order, so a mix-up changes the result.
constexpr BuiltinScript kDifference = {"kestrane/js2c/test/difference", "return a - b;"};

class BuiltinScriptCompilerTest : public testing_support::NodeTest {
 protected:
  std::vector<v8::Local<v8::String>> Names(std::initializer_list<const char*> names) {
    std::vector<v8::Local<v8::String>> strings;
    for (const char* name : names) strings.push_back(v8::String::NewFromUtf8(isolate(), name).ToLocalChecked());
    return strings;
  }

  // The engine's cache of `script` compiled from its source with `parameters`.
  std::string MakeCache(const BuiltinScript& script, std::initializer_list<const char*> parameters) {
    // With no prebuilt caches the function has to come from the source.
    BuiltinScriptCompiler compiler({});
    v8::Local<v8::Function> function = compiler.Compile(context(), script, Names(parameters)).ToLocalChecked();
    // V8 gives the caller ownership of the cache, and its bytes go when this pointer does, hence
    // the copy into a string.
    std::unique_ptr<v8::ScriptCompiler::CachedData> cache(v8::ScriptCompiler::CreateCodeCacheForFunction(function));
    return std::string(reinterpret_cast<const char*>(cache->data), cache->length);
  }

  // kDifference compiled in `context` with the parameters (a, b), called with (5, 3).
  double Difference(BuiltinScriptCompiler& compiler, v8::Local<v8::Context> context) {
    v8::Local<v8::Function> function;
    // Neither 5 - 3 nor 3 - 5 gives -1000, so a failed compilation or a thrown exception shows up
    // as a wrong result in the caller's check.
    if (!compiler.Compile(context, kDifference, Names({"a", "b"})).ToLocal(&function)) return -1000;
    v8::Local<v8::Value> arguments[] = {v8::Number::New(isolate(), 5), v8::Number::New(isolate(), 3)};
    v8::Local<v8::Value> result;
    if (!function->Call(context, v8::Undefined(isolate()), 2, arguments).ToLocal(&result)) return -1000;
    return result.As<v8::Number>()->Value();
  }
};

TEST_F(BuiltinScriptCompilerTest, PrebuiltCacheServesOnlyItsScriptAndParameterList) {
  v8::HandleScope scope(isolate());
  const std::string valid = MakeCache(kDifference, {"a", "b"});
  // The engine checks the length of the source, never the parameter names: a cache made with (b, a) that it
  // took for (a, b) would make 5 - 3 come out as -2.
  const std::string swapped = MakeCache(kDifference, {"b", "a"});
  ASSERT_FALSE(valid.empty());
  struct Case {
    const char* name;
    std::string_view id;
    std::string_view parameters;
    std::string bytes;
    // One compilation offers the engine at most one prebuilt cache, so the two counts add up to 1
    // when it was offered and to 0 when it was passed over. The key has a comma after every name:
    // "a,b," matches the parameters (a, b), while "a,b" does not, even with valid bytes.
    int accepted;
    int rejected;
  } cases[] = {
      {"made for it", kDifference.id, "a,b,", valid, 1, 0},
      {"garbage", kDifference.id, "a,b,", std::string(256, '\x5a'), 0, 1},
      {"cut short", kDifference.id, "a,b,", valid.substr(0, valid.size() / 2), 0, 1},
      {"empty", kDifference.id, "a,b,", "", 0, 0},
      {"other parameter list", kDifference.id, "b,a,", swapped, 0, 0},
      {"parameter list without the last comma", kDifference.id, "a,b", valid, 0, 0},
      {"other script", "kestrane/js2c/test/sum", "a,b,", valid, 0, 0},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const BuiltinCodeCache prebuilt[] = {{test_case.id, test_case.parameters, test_case.bytes}};
    // A fresh compiler for each case keeps the counts apart and leaves no cache from an earlier
    // case to help.
    BuiltinScriptCompiler compiler(prebuilt);
    // Whatever happens to the cache, the script must still work: a bad or unmatched one costs only
    // a compilation from source.
    EXPECT_EQ(Difference(compiler, context()), 2);
    EXPECT_EQ(compiler.counts().accepted, test_case.accepted);
    EXPECT_EQ(compiler.counts().rejected, test_case.rejected);
  }
}

TEST_F(BuiltinScriptCompilerTest, AfterARejectedCacheTheThreadsOwnServesLaterContexts) {
  v8::HandleScope scope(isolate());
  const std::string garbage(256, '\x5a');
  const BuiltinCodeCache prebuilt[] = {{kDifference.id, "a,b,", garbage}};
  BuiltinScriptCompiler compiler(prebuilt);
  EXPECT_EQ(Difference(compiler, context()), 2);
  for (int i = 0; i < 2; ++i) {
    // A function belongs to the context it was compiled in, so each new context needs its own
    // Compile call and can take the kept cache.
    v8::Local<v8::Context> page_context = v8::Context::New(isolate());
    v8::Context::Scope context_scope(page_context);
    EXPECT_EQ(Difference(compiler, page_context), 2);
  }
  // One rejection, then the cache of the compilation from source, taken twice.
  EXPECT_EQ(compiler.counts().rejected, 1);
  EXPECT_EQ(compiler.counts().accepted, 2);
}

TEST_F(BuiltinScriptCompilerTest, SourceThatDoesNotCompileGivesNothing) {
  v8::HandleScope scope(isolate());
  // Holds the syntax error V8 throws, so that the test can see that the empty result came with an
  // exception.
  v8::TryCatch try_catch(isolate());
  constexpr BuiltinScript kBroken = {"kestrane/js2c/test/broken", "return (;"};
  BuiltinScriptCompiler compiler({});
  EXPECT_TRUE(compiler.Compile(context(), kBroken, {}).IsEmpty());
  EXPECT_TRUE(try_catch.HasCaught());
}

}  // namespace
}  // namespace runtime
