// The application object's operations that meet scripts: the ready promise and the exit code read from a
// script call.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/call_arguments.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/app/browser_application_observer.h"
#include "src/browser/window/open_window_list.h"
#include "tests/src/browser/recording_exit_code_slot.h"
#include "tests/support/node_test_fixture.h"

namespace browser {
namespace {

class BrowserApplicationScriptTest : public testing_support::NodeTest {
 protected:
  // The ready promise goes with the application, before the isolate it lives on.
  void TearDown() override {
    application_.reset();
    NodeTest::TearDown();
  }

  OpenWindowList window_list_;
  std::unique_ptr<BrowserApplication> application_ = std::make_unique<BrowserApplication>(&window_list_);
};

// Notes the state of the ready promise when it hears that launching has finished.
class PromiseStateObserver : public BrowserApplicationObserver {
 public:
  explicit PromiseStateObserver(v8::Local<v8::Promise> promise) : promise_(promise->GetIsolate(), promise) {}

  void OnFinishedLaunching(base::Value::Dict launch_info) override {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    state_when_notified = promise_.Get(isolate)->State();
  }

  std::optional<v8::Promise::PromiseState> state_when_notified;

 private:
  v8::Global<v8::Promise> promise_;
};

TEST_F(BrowserApplicationScriptTest, ReadyPromiseIsOneObjectResolvedBeforeTheObserversHear) {
  v8::Local<v8::Promise> promise = application_->WhenReady(isolate());
  EXPECT_EQ(promise->State(), v8::Promise::kPending);
  EXPECT_EQ(application_->WhenReady(isolate()), promise);

  PromiseStateObserver observer(promise);
  application_->AddObserver(&observer);
  application_->DidFinishLaunching(base::Value::Dict());
  EXPECT_EQ(observer.state_when_notified, v8::Promise::kFulfilled);
  EXPECT_TRUE(promise->Result()->IsUndefined());
  EXPECT_EQ(application_->WhenReady(isolate()), promise);
  application_->RemoveObserver(&observer);
}

TEST_F(BrowserApplicationScriptTest, ReadyPromiseAskedForWhenReadyIsResolvedAlready) {
  application_->DidFinishLaunching(base::Value::Dict());
  v8::Local<v8::Promise> promise = application_->WhenReady(isolate());
  EXPECT_EQ(promise->State(), v8::Promise::kFulfilled);
  EXPECT_EQ(application_->WhenReady(isolate()), promise);
}

// The application object outlives the script environment in the main process: its promise goes when the
// isolate is about to, and a later one is a new promise.
TEST_F(BrowserApplicationScriptTest, ReadyPromiseIsReleasedWhenItsIsolateIsAboutToBeDisposed) {
  auto isolate_data = std::make_unique<gin::PerIsolateData>(isolate());
  v8::Global<v8::Promise> first(isolate(), application_->WhenReady(isolate()));
  EXPECT_EQ(application_->WhenReady(isolate()), first.Get(isolate()));
  isolate_data->NotifyIsolateWillBeDisposed();
  isolate_data.reset();
  v8::Local<v8::Promise> second = application_->WhenReady(isolate());
  EXPECT_NE(second, first.Get(isolate()));
  application_->DidFinishLaunching(base::Value::Dict());
  EXPECT_EQ(second->State(), v8::Promise::kFulfilled);
  EXPECT_EQ(first.Get(isolate())->State(), v8::Promise::kPending);
}

void ExitFromScript(const v8::FunctionCallbackInfo<v8::Value>& info) {
  binding::CallArguments args(info);
  BrowserApplication::Get()->Exit(&args);
}

TEST_F(BrowserApplicationScriptTest, ExitTakesANumericArgumentAsTheCodeAndZeroOtherwise) {
  RecordingExitCodeSlot exit_code_slot;
  application_->SetExitCodeSlot(&exit_code_slot);
  v8::Local<v8::Function> exit =
      v8::FunctionTemplate::New(isolate(), &ExitFromScript)->GetFunction(context()).ToLocalChecked();
  ASSERT_TRUE(
      context()->Global()->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "exitApp"), exit).FromJust());

  Run("exitApp(7); exitApp(-3); exitApp(2.9); exitApp(2 ** 32 + 5); exitApp(); exitApp('7'); exitApp(null);"
      "exitApp({}); exitApp(NaN)");
  EXPECT_THAT(exit_code_slot.codes(), ::testing::ElementsAre(7, -3, 2, 5, 0, 0, 0, 0, 0));
  application_->SetExitCodeSlot(nullptr);
}

}  // namespace
}  // namespace browser
