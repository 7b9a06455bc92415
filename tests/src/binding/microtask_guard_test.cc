#include "src/binding/microtask_guard.h"

#include <gtest/gtest.h>

#include "src/binding/locker.h"
#include "src/binding/process_policy.h"
#include "tests/src/binding/isolate_thread_test.h"

namespace binding {
namespace {

// The main process's isolate has an explicit microtask policy, as Node's own isolates have. This executable
// keeps the default process policy, the main process's; tests/src/binding/renderer_process_test.cc has a
// renderer's.
class MainProcessMicrotaskGuardTest : public IsolateThreadTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetProcessPolicy(), ProcessPolicy());
    IsolateThreadTest::SetUp();
  }

  std::string LogAfterGuard(bool skip_checkpoint, v8::MicrotasksScope::Type kind) {
    Run("globalThis.log = []; Promise.resolve().then(() => log.push('queued'));");
    std::string inside;
    {
      MicrotaskGuard guard(isolate(), context()->GetMicrotaskQueue(), skip_checkpoint, kind);
      inside = RunToString("log.join()");
      Run("Promise.resolve().then(() => log.push('queued inside'));");
    }
    std::string after = RunToString("log.join()");
    RunPendingTasks();
    return inside + "|" + after;
  }
};

TEST_F(MainProcessMicrotaskGuardTest, RunsACheckpointAtOnceUnlessToldToSkipIt) {
  struct Case {
    bool skip_checkpoint;
    v8::MicrotasksScope::Type kind;
    const char* inside_and_after;
  };
  // The kind does not matter: no engine scope is opened, so the end of the guard runs nothing either.
  const Case kCases[] = {
      {false, v8::MicrotasksScope::kRunMicrotasks, "queued|queued"},
      {false, v8::MicrotasksScope::kDoNotRunMicrotasks, "queued|queued"},
      {true, v8::MicrotasksScope::kRunMicrotasks, "|"},
      {true, v8::MicrotasksScope::kDoNotRunMicrotasks, "|"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(testing::Message() << "skip " << test_case.skip_checkpoint << ", kind " << test_case.kind);
    EXPECT_EQ(LogAfterGuard(test_case.skip_checkpoint, test_case.kind), test_case.inside_and_after);
    EXPECT_EQ(v8::MicrotasksScope::GetCurrentDepth(isolate()), 0);
  }
}

TEST_F(MainProcessMicrotaskGuardTest, LockerTakesTheIsolateLock) {
  Locker locker(isolate());
  EXPECT_TRUE(locker.IsLocked());
  EXPECT_TRUE(v8::Locker::IsLocked(isolate()));
}

}  // namespace
}  // namespace binding
