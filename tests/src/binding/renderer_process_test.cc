// The binding layer in a renderer process, where the isolate has a scoped microtask policy and only its own
// thread uses it. These tests run in a child of this executable started with --type=renderer (see
// RendererProcessMode below), which installs the process policy that the runtime installs in a renderer.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/process/command_line.h"
#include "src/binding/locker.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/process_policy.h"
#include "src/binding/promise.h"
#include "tests/src/binding/off_thread_test.h"
#include "tests/support/process_type_test_support.h"

namespace binding {
namespace {

constexpr ProcessPolicy kRendererPolicy = {.explicit_microtasks = false, .isolate_shared_across_threads = false};

bool InRendererChild() { return base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII("type") == "renderer"; }

class RendererProcessTest : public OffThreadTest {
 protected:
  void SetUp() override {
    if (!InRendererChild()) GTEST_SKIP() << "runs in the child of RendererProcessMode.TestsPass";
    // Once per child; installing the same policy again for each test changes nothing.
    InstallProcessPolicy(kRendererPolicy);
    OffThreadTest::SetUp();
    if (HasFatalFailure()) return;
    isolate()->SetMicrotasksPolicy(v8::MicrotasksPolicy::kScoped);
    Run("globalThis.log = [];");
  }

  void TearDown() override {
    if (InRendererChild() && isolate()) isolate()->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
    OffThreadTest::TearDown();
  }

  std::string Log() { return RunToString("log.join()"); }
  void Queue(const char* entry) { Run(std::string("Promise.resolve().then(() => log.push('") + entry + "'));"); }
  v8::MicrotaskQueue* queue() { return context()->GetMicrotaskQueue(); }
};

TEST_F(RendererProcessTest, MicrotasksRunWhenTheOutermostRunningScopeEnds) {
  Queue("before");
  {
    MicrotaskGuard outer(isolate(), queue(), /*skip_checkpoint=*/false, v8::MicrotasksScope::kRunMicrotasks);
    // No checkpoint here, whatever the skip flag says: the engine's scope decides.
    EXPECT_EQ(Log(), "");
    {
      // No queue given: the isolate's default one, which the script runtime's contexts use.
      MicrotaskGuard inner(isolate(), nullptr, /*skip_checkpoint=*/true, v8::MicrotasksScope::kRunMicrotasks);
      Queue("inside");
      EXPECT_EQ(v8::MicrotasksScope::GetCurrentDepth(isolate()), 2);
    }
    EXPECT_EQ(Log(), "");
  }
  EXPECT_EQ(Log(), "before,inside");
  EXPECT_EQ(v8::MicrotasksScope::GetCurrentDepth(isolate()), 0);
}

TEST_F(RendererProcessTest, ANonRunningScopeRunsNothing) {
  {
    MicrotaskGuard guard(isolate(), queue(), /*skip_checkpoint=*/false, v8::MicrotasksScope::kDoNotRunMicrotasks);
    Queue("queued");
  }
  EXPECT_EQ(Log(), "");
  { MicrotaskGuard guard(isolate(), queue(), /*skip_checkpoint=*/true, v8::MicrotasksScope::kRunMicrotasks); }
  EXPECT_EQ(Log(), "queued");
}

TEST_F(RendererProcessTest, SettlementRunsItsReactionsWhenItsScopeEnds) {
  Promise<std::string> promise(isolate());
  SetGlobal("promise", promise.GetHandle());
  Run("promise.then(v => log.push(v));");
  promise.Resolve("resolved");
  EXPECT_EQ(Log(), "resolved");
}

TEST_F(RendererProcessTest, LockerTakesNoLock) {
  Locker locker(isolate());
  EXPECT_FALSE(locker.IsLocked());
}

TEST_F(RendererProcessTest, ResolutionFromAWorkerWaitsForTheIsolateThread) {
  ExpectResolutionFromAWorkerWaitsForTheIsolateThread();
}

TEST_F(RendererProcessTest, LastReleaseOnAWorkerFreesOnTheIsolateThread) {
  ExpectLastReleaseOnAWorkerFreesOnTheIsolateThread();
}

TEST(RendererProcessMode, TestsPass) {
  testing_support::ChildRun run = testing_support::RunTestsInChild("RendererProcessTest.*", {"--type=renderer"});
  EXPECT_TRUE(run.exited_with_zero) << run.output;
  EXPECT_EQ(run.output.find("SKIPPED"), std::string::npos) << run.output;
  EXPECT_EQ(testing_support::PassedTestCount(run.output), 6) << run.output;
}

}  // namespace
}  // namespace binding
