/*
 * Turns bound C++ callbacks into script functions and checks what happens on a call: arguments are
 * converted from left to right, the first misfit throws a TypeError, and the result goes back to
 * the script. SetFunction publishes a callback as a global, and the tests then call it from script
 * and compare results or exception texts. Counters bound by pointer show whether the native side
 * ran, and the last test follows the lifetime of the callback's bound state.
 */
#include "engine/gin/function_template.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/functional/bind.h"
#include "tests/engine/gin/gin_test.h"

namespace gin {
namespace {

class FunctionTemplateTest : public GinTest {
 protected:
  // The template is instantiated in the fixture's context, and the name is used for the global
  // property alone. The signature is deduced from the callback and decides which script arguments
  // are expected.
  template <typename Signature>
  void SetFunction(const char* name, base::RepeatingCallback<Signature> callback, InvokerOptions options = {}) {
    v8::Local<v8::FunctionTemplate> function_template = CreateFunctionTemplate(isolate(), callback, options);
    SetGlobal(name, function_template->GetFunction(context()).ToLocalChecked());
  }
};

TEST_F(FunctionTemplateTest, ConvertsArgumentsInOrderAndReturnsTheResult) {
  SetFunction("repeat", base::BindRepeating([](const std::string& text, int32_t times) {
                std::string result;
                for (int32_t i = 0; i < times; ++i) result += text;
                return result;
              }));
  EXPECT_EQ(RunToString("repeat('ab', 3)"), "ababab");
  // Arguments beyond the parameters are ignored.
  EXPECT_EQ(RunToString("repeat('x', 2, 'extra')"), "xx");
}

TEST_F(FunctionTemplateTest, StopsAtTheFirstArgumentThatDoesNotFit) {
  int runs = 0;
  // The bound pointer fills the lambda's first parameter, so script index 0 is the int32_t and
  // index 1 the bool.
  SetFunction("pair", base::BindRepeating([](int* runs, int32_t, bool) { ++*runs; }, &runs));
  // Both arguments are wrong; only the first one is reported and the callback never runs.
  EXPECT_EQ(RunExpectingException("pair('1', 2)"), "TypeError: Argument at index 0 could not be converted from string");
  // 1 fits the int32_t, so checking moves on to index 1, where a number is not taken for a bool.
  EXPECT_EQ(RunExpectingException("pair(1, 1)"), "TypeError: Argument at index 1 could not be converted from number");
  EXPECT_EQ(RunExpectingException("pair(1)"), "TypeError: Missing argument at index 1");
  EXPECT_EQ(RunExpectingException("pair(null, true)"),
            "TypeError: Argument at index 0 could not be converted from null");
  EXPECT_EQ(runs, 0);
  // A matching call shows that the zero above came from the refusals and not from a callback that
  // can never run.
  Run("pair(1, false)");
  EXPECT_EQ(runs, 1);
}

TEST_F(FunctionTemplateTest, IsolateAndArgumentsParametersTakeTheCallItself) {
  v8::Isolate* seen_isolate = nullptr;
  int seen_length = -1;
  int32_t seen_number = 0;
  SetFunction("inspect", base::BindRepeating(
                             [](v8::Isolate** seen_isolate, int* seen_length, int32_t* seen_number,
                                v8::Isolate* isolate, Arguments* args, int32_t number) {
                               *seen_isolate = isolate;
                               *seen_length = args->Length();
                               *seen_number = number;
                               // The list has already moved past the converted parameter.
                               return args->next_index();
                             },
                             &seen_isolate, &seen_length, &seen_number));
  // The isolate and Arguments parameters use up no script argument, so 41 at index 0 fills number
  // and the next index is 1. Length still counts both arguments passed.
  EXPECT_EQ(RunToNumber("inspect(41, 'more')"), 1);
  EXPECT_EQ(seen_isolate, isolate());
  EXPECT_EQ(seen_length, 2);
  EXPECT_EQ(seen_number, 41);
}

TEST_F(FunctionTemplateTest, RefusesConstruction) {
  int runs = 0;
  SetFunction("plain", base::BindRepeating([](int* runs) { ++*runs; }, &runs));
  // The exception comes before the callback is run, so the counter stays at 0.
  EXPECT_EQ(RunExpectingException("new plain()"), "TypeError: plain is not a constructor");
  EXPECT_EQ(runs, 0);
}

TEST_F(FunctionTemplateTest, HolderFirstTakesTheReceiver) {
  SetFunction("describe", base::BindRepeating([](v8::Local<v8::Function> self, int32_t extra) {
                return V8ToString(self->GetIsolate(), self->GetName()) + std::to_string(extra);
              }),
              InvokerOptions{.holder_is_first_argument = true, .holder_type = "Function"});
  // The receiver fills the first parameter, so the first script argument fills the second.
  EXPECT_EQ(RunToString("describe.call(function named() {}, 10)"), "named10");
  // A receiver that does not convert is reported as the receiver, not as an argument.
  EXPECT_EQ(RunExpectingException("describe.call({}, 10)"),
            "TypeError: Illegal invocation: the receiver is not a Function");
  // The receiver is valid here and extra is missing. Although extra is the second C++ parameter it
  // is reported as index 0, because the index counts what the script passed.
  EXPECT_EQ(RunExpectingException("describe.call(function() {})"), "TypeError: Missing argument at index 0");
}

// Records when the bound state of a callback lets go of it.
struct ReleaseTracker {
  // Keeps a bare pointer to the counter, which must outlive whatever owns the tracker.
  explicit ReleaseTracker(int* releases) : releases(releases) {}
  ~ReleaseTracker() { ++*releases; }
  int* releases;
};

TEST_F(FunctionTemplateTest, CallbackIsReleasedWithAnUnusedTemplate) {
  int releases = 0;
  {
    // Closing this scope drops the local handle to the template. While the handle lived, the
    // garbage collector would keep the template and its callback.
    v8::HandleScope scope(isolate());
    CreateFunctionTemplate(isolate(),
                           base::BindRepeating([](ReleaseTracker*) {}, base::Owned(new ReleaseTracker(&releases))));
  }
  CollectAllGarbage();
  // Exactly 1: the bound state is neither leaked nor released twice, even though no function was
  // ever made from the template.
  EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace gin
