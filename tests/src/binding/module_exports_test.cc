/*
 * Checks the chained helper that fills a module's exports object with constants, converting
 * methods, a one-time method, a function template and a plain callback. One shared function sets
 * an export of each kind, and the tests look at the resulting properties, the context the
 * functions belong to, and what happens when the object refuses a key. A counter shared by the
 * tests records runs of the one-time method and is reset before each test.
 */
#include "src/binding/module_exports.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/functional/bind.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

void Twice(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A plain callback converts its own argument: FromMaybe(0) makes a failed conversion count as 0
  // instead of stopping here.
  info.GetReturnValue().Set(info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0) * 2);
}

// Called with new, This() is the fresh object. No return value is set, so that object is the
// result of the new expression.
void MakeBox(const v8::FunctionCallbackInfo<v8::Value>& info) {
  (void)info.This()->Set(info.GetIsolate()->GetCurrentContext(), gin::StringToSymbol(info.GetIsolate(), "boxed"),
                         info[0]);
}

int one_time_runs = 0;
void CountOneTimeRun(CallArguments* /*args*/) { ++one_time_runs; }

// One export of each kind, named a to f in the order they are set.
void FillEveryKind(v8::Local<v8::Object> exports, v8::Local<v8::Context> context) {
  ModuleExports(exports, context)
      .Set("a", 7)
      .Set("b", std::string("text"))
      .SetMethod("c", [](int32_t value) { return value + 1; })
      .SetOneTimeMethod("d", base::BindRepeating(&CountOneTimeRun))
      .SetFunction("e", v8::FunctionTemplate::New(context->GetIsolate(), &MakeBox))
      .SetFunction("f", &Twice);
}

class ModuleExportsTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The counter is a global that outlives a test, so a run in one test would otherwise be
    // counted in the next.
    one_time_runs = 0;
  }
};

TEST_F(ModuleExportsTest, SetsEachKindOfExportAsAnOwnDataPropertyInOrder) {
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  FillEveryKind(exports, context());
  SetGlobal("exports", exports);

  EXPECT_EQ(RunToString("Object.keys(exports).join()"), "a,b,c,d,e,f");
  // These are the attributes that a plain assignment would give: script may overwrite, list and
  // delete an export.
  EXPECT_TRUE(RunToBool(R"(Object.keys(exports).every((key) => {
    const d = Object.getOwnPropertyDescriptor(exports, key);
    return 'value' in d && d.writable && d.enumerable && d.configurable;
  }))"));
  EXPECT_EQ(RunToString("`${exports.a} ${exports.b}`"), "7 text");

  // A method of the runtime's own family converts its arguments and refuses wrong ones.
  EXPECT_EQ(RunToNumber("exports.c(41)"), 42);
  // Method c does not coerce, so the string '41' is an error even though it looks like a number.
  EXPECT_EQ(RunExpectingException("exports.c('41')"),
            "TypeError: Argument at index 0 could not be converted from string");

  Run("exports.d()");
  // The second call throws before it reaches the callback, which is why the counter below stays at
  // 1.
  EXPECT_EQ(RunExpectingException("exports.d()"), "Error: One-time function was called more than once");
  EXPECT_EQ(one_time_runs, 1);

  EXPECT_EQ(RunToString("new exports.e('x').boxed"), "x");
  EXPECT_EQ(RunToNumber("exports.f(21)"), 42);
  EXPECT_EQ(RunToString("exports.f.name"), "f");
}

TEST_F(ModuleExportsTest, ExportsAreMadeInTheModulesContext) {
  v8::Local<v8::Context> module_context = v8::Context::New(isolate());
  v8::Local<v8::Object> exports;
  {
    v8::Context::Scope scope(module_context);
    exports = v8::Object::New(isolate());
  }
  // The module's context is not entered at this point; the helper has to enter it for its own work
  // and leave it again.
  FillEveryKind(exports, module_context);
  EXPECT_TRUE(isolate()->GetCurrentContext() == context()) << "the module's context is left again";

  // Only the four function exports are examined, since the number and the string are primitives
  // and have no creation context.
  for (const char* key : {"c", "d", "e", "f"}) {
    SCOPED_TRACE(key);
    v8::Local<v8::Value> function;
    {
      v8::Context::Scope scope(module_context);
      function = exports->Get(module_context, gin::StringToSymbol(isolate(), key)).ToLocalChecked();
    }
    ASSERT_TRUE(function->IsFunction());
    EXPECT_TRUE(function.As<v8::Function>()->GetCreationContextChecked() == module_context);
  }
}

// A proxy stands in for the exports object and notes each key before deciding whether to refuse
// it. The refused key must therefore be the last one noted: when c is refused the list is a,b,c,
// and d to f are not attempted. A refusal without an exception has to stop the chain as well.
TEST_F(ModuleExportsTest, TheFirstExportThatCannotBeSetEndsTheFilling) {
  // The exports object refuses one key: by throwing, or by answering false without an exception.
  struct Case {
    const char* refused;
    const char* how;
    const char* tried;
    const char* exception;
  };
  const Case cases[] = {
      {"a", "throw", "a", "Error: refused a"},
      {"b", "throw", "a,b", "Error: refused b"},
      {"c", "throw", "a,b,c", "Error: refused c"},
      {"d", "throw", "a,b,c,d", "Error: refused d"},
      {"e", "throw", "a,b,c,d,e", "Error: refused e"},
      {"f", "throw", "a,b,c,d,e,f", "Error: refused f"},
      {"a", "false", "a", ""},
      {"d", "false", "a,b,c,d", ""},
      {"f", "false", "a,b,c,d,e,f", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.how) + " at " + test.refused);
    v8::HandleScope scope(isolate());
    // The script starts a new list for each case, and its last expression, the proxy, becomes the
    // exports object.
    const std::string source =
        std::string(R"(
      globalThis.tried = [];
      new Proxy({}, { defineProperty(target, key, descriptor) {
        tried.push(key);
        if (key === ')") +
        test.refused + "') { " +
        (std::string(test.how) == "throw" ? "throw new Error('refused ' + key);" : "return false;") +
        R"( }
        return Reflect.defineProperty(target, key, descriptor);
      } })
    )";
    v8::Local<v8::Object> exports = Run(source).ToLocalChecked().As<v8::Object>();
    // Opened before the filling so that the exception of the "throw" cases is held here and can be
    // compared. The "false" cases leave it empty.
    v8::TryCatch try_catch(isolate());
    FillEveryKind(exports, context());
    EXPECT_EQ(try_catch.HasCaught() ? ToUtf8(try_catch.Exception()) : std::string(), test.exception);
    // Clears the caught exception before more script runs in the same scope.
    try_catch.Reset();
    EXPECT_EQ(RunToString("tried.join()"), test.tried);
  }
}

}  // namespace
}  // namespace binding
