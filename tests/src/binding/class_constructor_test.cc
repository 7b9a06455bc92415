/*
 * Checks the script constructors that CreateClassConstructorTemplate builds around a C++ factory:
 * how they refuse a call without new, how a factory's failure reaches the script, and when the C++
 * object is deleted. The tests run script against a global constructor and then compare what the
 * script saw with what the factory noted in the fixture's log. The factory and its objects hold
 * plain pointers into that log, so it has to outlive both.
 */
#include "src/binding/class_constructor.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/gin/converter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// What the factory of the class under test does, chosen by the constructor's first argument.
class Widgetlet : public ScriptWrapperBase {
 public:
  explicit Widgetlet(int* deletions) : deletions_(deletions) {}
  ~Widgetlet() override { ++*deletions_; }

 private:
  int* deletions_;
};

struct FactoryLog {
  int runs = 0;
  int deletions = 0;
};

// Both failures return null, but only "throw" leaves an exception pending; the tests expect the
// generic TypeError for the other one alone.
ScriptWrapperBase* MakeWidgetlet(FactoryLog* log, CallArguments* args) {
  ++log->runs;
  // Read without taking it: the generic error names the first argument taken, and this one is not wrong.
  std::string mode;
  ConvertFromScript(args->isolate(), args->Argument(0), &mode);
  if (mode == "throw") {
    args->isolate()->ThrowException(v8::Exception::RangeError(gin::StringToV8(args->isolate(), "factory refused")));
    return nullptr;
  }
  if (mode == "nothing") return nullptr;
  auto* object = new Widgetlet(&log->deletions);
  object->AttachWrapperFromArgs(args);
  return object;
}

class ClassConstructorTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    v8::Local<v8::FunctionTemplate> class_template =
        CreateClassConstructorTemplate(isolate(), base::BindRepeating(&MakeWidgetlet, &log));
    class_template->SetClassName(gin::StringToSymbol(isolate(), "Widgetlet"));
    SetGlobal("Widgetlet", class_template->GetFunction(context()).ToLocalChecked());
  }

  FactoryLog log;
};

TEST_F(ClassConstructorTest, CallsWithoutNewAndFailedFactoriesThrowTheirOwnErrors) {
  struct Case {
    const char* call;
    const char* expected_exception;
    int expected_factory_runs;
  };
  const Case cases[] = {
      {"Widgetlet()", "Error: Must be called with 'new'", 0},
      {"Widgetlet.call({}, 'make')", "Error: Must be called with 'new'", 0},
      // The factory's own exception, unchanged (the same class and text).
      {"new Widgetlet('throw')", "RangeError: factory refused", 1},
      {"new Widgetlet('nothing')", "TypeError: Invalid arguments", 1},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.call);
    // The log lives across the rows, so without this reset the last row would count 2 runs instead
    // of 1.
    log.runs = 0;
    EXPECT_EQ(RunExpectingException(test_case.call), test_case.expected_exception);
    EXPECT_EQ(log.runs, test_case.expected_factory_runs);
  }
}

TEST_F(ClassConstructorTest, NewBindsTheFactorysObjectToTheNewInstance) {
  // Ending in undefined keeps the new instance from being the script's result, where a handle
  // could hold it through the collection below.
  Run("globalThis.w = new Widgetlet('make'); undefined");
  EXPECT_EQ(log.runs, 1);
  EXPECT_TRUE(RunToBool("w instanceof Widgetlet"));
  {
    // The handle to w must be gone before the collection, or the object would stay reachable and
    // its deletion would not be counted.
    v8::HandleScope scope(isolate());
    EXPECT_NE(UnwrapTrackableObject(isolate(), Run("w").ToLocalChecked()), nullptr);
  }
  Run("delete globalThis.w");
  CollectAllGarbage();
  EXPECT_EQ(log.deletions, 1);
}

}  // namespace
}  // namespace binding
