#include "src/binding/translated_callback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

struct CallLog {
  int runs = 0;
  int released = 0;
  std::vector<std::vector<std::string>> calls;
};

// Bound into a callback: its destruction shows that the callback's bound state was released.
class ReleaseTracker {
 public:
  explicit ReleaseTracker(CallLog* log) : log_(log) {}
  ReleaseTracker(const ReleaseTracker&) = delete;
  ReleaseTracker& operator=(const ReleaseTracker&) = delete;
  ~ReleaseTracker() { ++log_->released; }
  CallLog* log() const { return log_; }

 private:
  CallLog* log_;
};

// Records the script arguments it is given, from the list's next index on.
TranslatedCallback RecordingCallback(CallLog* log) {
  return base::BindRepeating(
      [](ReleaseTracker* tracker, CallArguments* args) {
        CallLog* log = tracker->log();
        ++log->runs;
        std::vector<std::string> arguments;
        for (int i = args->next_index(); i < args->Length(); ++i) {
          v8::String::Utf8Value text(args->isolate(), args->Argument(i));
          arguments.emplace_back(*text ? *text : "");
        }
        log->calls.push_back(arguments);
      },
      base::Owned(new ReleaseTracker(log)));
}

class TranslatedCallbackTest : public testing_support::BindingTest {
 protected:
  void TearDown() override {
    BindingTest::TearDown();
    if (released_at_teardown_) {
      EXPECT_EQ(released_at_teardown_->runs, 0);
      EXPECT_EQ(released_at_teardown_->released, 1);
    }
  }

  // Outlive the test body, since callbacks still held are released when the isolate is torn down.
  CallLog log;
  CallLog* released_at_teardown_ = nullptr;
};

TEST_F(TranslatedCallbackTest, OneTimeFunctionRunsOnceAndThrowsOnTheSecondCall) {
  SetGlobal("done", CreateFunctionFromCallback(isolate(), RecordingCallback(&log), /*one_time=*/true));
  Run("done(1, 'two')");
  EXPECT_EQ(log.runs, 1);
  EXPECT_THAT(log.calls, testing::ElementsAre(testing::ElementsAre("1", "two")));
  // The callback is released right after its one run.
  EXPECT_EQ(log.released, 1);

  EXPECT_EQ(RunExpectingException("done(3)"), "Error: One-time function was called more than once");
  EXPECT_TRUE(RunToBool("try { done(); false } catch (e) { e.constructor === Error }"));
  EXPECT_EQ(log.runs, 1);
}

TEST_F(TranslatedCallbackTest, NeverCalledOneTimeFunctionIsReleasedUnrunWhenCollected) {
  {
    v8::HandleScope scope(isolate());
    CreateFunctionFromCallback(isolate(), RecordingCallback(&log), /*one_time=*/true);
  }
  EXPECT_EQ(log.released, 0);
  CollectAllGarbage();
  EXPECT_EQ(log.released, 1);
  EXPECT_EQ(log.runs, 0);
}

TEST_F(TranslatedCallbackTest, NeverCalledFunctionStillReachableIsReleasedWithTheIsolate) {
  SetGlobal("kept", CreateFunctionFromCallback(isolate(), RecordingCallback(&log), /*one_time=*/true));
  released_at_teardown_ = &log;
}

TEST_F(TranslatedCallbackTest, RepeatingFunctionRunsOnEveryCallUntilCollected) {
  {
    v8::HandleScope scope(isolate());
    SetGlobal("tick", CreateFunctionFromCallback(isolate(), RecordingCallback(&log), /*one_time=*/false));
  }
  Run("tick('a'); tick(); tick('b', 'c');");
  EXPECT_EQ(log.runs, 3);
  EXPECT_THAT(log.calls,
              testing::ElementsAre(testing::ElementsAre("a"), testing::IsEmpty(), testing::ElementsAre("b", "c")));
  CollectAllGarbage();
  EXPECT_EQ(log.released, 0);
  Run("delete globalThis.tick;");
  CollectAllGarbage();
  EXPECT_EQ(log.released, 1);
}

// The leading values are attached natively: a script that replaces the language's bind never gets hold of
// them (it could otherwise call the shared function with a record that has gone).
TEST_F(TranslatedCallbackTest, ScriptReplacedBindSeesNothing) {
  Run("globalThis.seen = 0; Function.prototype.bind = function() { seen++; throw new Error('bind'); };");
  SetGlobal("done", CreateFunctionFromCallback(isolate(), RecordingCallback(&log), /*one_time=*/true));
  Run("done('x')");
  EXPECT_EQ(RunToNumber("seen"), 0);
  EXPECT_THAT(log.calls, testing::ElementsAre(testing::ElementsAre("x")));
}

TEST_F(TranslatedCallbackTest, WrappedCallbackTakesItsParametersFromTheArguments) {
  std::vector<std::string> seen;
  auto join = [](std::vector<std::string>* seen, const std::string& text, int32_t count) -> std::string {
    seen->push_back(text);
    return text + ":" + std::to_string(count);
  };
  SetGlobal("join", WrapNativeCallback(isolate(), base::BindRepeating(join, &seen)));
  EXPECT_EQ(RunToString("join('a', 2)"), "a:2");
  EXPECT_EQ(RunExpectingException("join('b', 3)"), "Error: One-time function was called more than once");

  // An argument that does not convert stops the call before the callback runs; the error counts positions
  // as the caller wrote them.
  SetGlobal("strict", WrapNativeCallback(isolate(), base::BindRepeating(join, &seen)));
  EXPECT_EQ(RunExpectingException("strict('c', '4')"),
            "TypeError: Argument at index 1 could not be converted from string");
  SetGlobal("short", WrapNativeCallback(isolate(), base::BindRepeating(join, &seen)));
  EXPECT_EQ(RunExpectingException("short('c')"), "TypeError: Missing argument at index 1");
  EXPECT_THAT(seen, testing::ElementsAre("a"));
}

TEST_F(TranslatedCallbackTest, OnceCallbackCrossesAsAOneTimeFunction) {
  std::vector<std::string> seen;
  base::OnceCallback<void(const std::string&)> once =
      base::BindOnce([](std::vector<std::string>* seen, const std::string& text) { seen->push_back(text); }, &seen);
  SetGlobal("reply", Converter<base::OnceCallback<void(const std::string&)>>::ToScript(isolate(), std::move(once)));
  Run("reply('first')");
  EXPECT_EQ(RunExpectingException("reply('second')"), "Error: One-time function was called more than once");
  EXPECT_THAT(seen, testing::ElementsAre("first"));

  EXPECT_TRUE(Converter<base::OnceCallback<void()>>::ToScript(isolate(), base::OnceCallback<void()>())->IsNull());
}

}  // namespace
}  // namespace binding
