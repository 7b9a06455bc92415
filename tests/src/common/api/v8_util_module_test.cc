/*
 * Tests the utility functions that script reaches through `process._linkedBinding`, kept by the
 * fixture as the global `util`. Most effects are triggered from JavaScript and then checked from
 * the C++ side, against the engine's own identity hash, the profiler's snapshot count, a weak
 * callback or a log written by posted tasks. The fatal error needs a derived fixture, since it
 * ends the process it runs in.
 */
#include "src/common/api/v8_util_module.h"

#include <gtest/gtest.h>
#include <v8-profiler.h>

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_runner.h"
#include "tests/src/common/api/common_modules_test_support.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class ScriptEngineUtilModuleTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    Run("globalThis.util = process._linkedBinding('kestrane_v8_util');");
  }

  // An object as a wrapper of the binding layer looks, with its native side `native` (null once it is gone).
  v8::Local<v8::Object> MakeWrapperLike(void* native) {
    v8::Local<v8::ObjectTemplate> object_template = v8::ObjectTemplate::New(isolate());
    // The field has to be reserved on the template before an instance is made; writing to a field
    // that does not exist is a fatal error in V8.
    object_template->SetInternalFieldCount(1);
    v8::Local<v8::Object> object = object_template->NewInstance(context()).ToLocalChecked();
    // V8 requires the pointer to be aligned to at least two bytes, which holds for null and for
    // the address of an int.
    object->SetAlignedPointerInInternalField(0, native);
    return object;
  }
};

TEST_F(ScriptEngineUtilModuleTest, ExportsItsMembersInOrder) {
  // Object.keys lists string keys in the order they were added, so this also pins the order of
  // export.
  EXPECT_EQ(RunToString("Object.keys(util).join()"),
            "getHiddenValue,setHiddenValue,getObjectHash,takeHeapSnapshot,requestGarbageCollectionForTesting,"
            "triggerFatalErrorForTesting,runUntilIdle");
}

TEST_F(ScriptEngineUtilModuleTest, HiddenValuesAreSeenOnlyThroughTheModule) {
  Run("globalThis.object = { owner: 'visible' };");
  // A normal property of the same name is not the hidden one.
  EXPECT_EQ(RunToString("String(util.getHiddenValue(object, 'owner'))"), "undefined");

  // From here two values exist under the name 'owner'. The checks below make sure that the hidden
  // one shows up neither in a property read nor in the key listings or the JSON.
  Run("util.setHiddenValue(object, 'owner', { id: 7 });");
  EXPECT_EQ(RunToString("util.getHiddenValue(object, 'owner').id"), "7");
  EXPECT_EQ(RunToString("object.owner"), "visible");
  EXPECT_EQ(RunToString("Object.getOwnPropertyNames(object).join()"), "owner");
  EXPECT_EQ(RunToString("Reflect.ownKeys(object).map(String).join()"), "owner");
  EXPECT_EQ(RunToString("JSON.stringify(object)"), "{\"owner\":\"visible\"}");
  // The key belongs to the name, not to the object.
  EXPECT_EQ(RunToString("String(util.getHiddenValue({}, 'owner'))"), "undefined");

  // Without a value nothing is set, not even undefined.
  Run("util.setHiddenValue(object, 'owner');");
  EXPECT_EQ(RunToString("util.getHiddenValue(object, 'owner').id"), "7");
  // An explicit undefined does overwrite the stored object, so the number of arguments decides,
  // not the value.
  Run("util.setHiddenValue(object, 'owner', undefined);");
  EXPECT_EQ(RunToString("String(util.getHiddenValue(object, 'owner'))"), "undefined");
}

TEST_F(ScriptEngineUtilModuleTest, ArgumentsOfTheWrongKindThrowTheArgumentError) {
  EXPECT_EQ(RunExpectingException("util.getHiddenValue(1, 'key')"),
            "TypeError: Argument at index 0 could not be converted from number");
  // The index counts from zero: the object at 0 converts, and the 5 at 1 is the first to fail.
  EXPECT_EQ(RunExpectingException("util.setHiddenValue({}, 5, 1)"),
            "TypeError: Argument at index 1 could not be converted from number");
  EXPECT_EQ(RunExpectingException("util.getObjectHash()"), "TypeError: Missing argument at index 0");
}

TEST_F(ScriptEngineUtilModuleTest, ObjectHashIsTheObjectsIdentityHash) {
  Run("globalThis.object = {};");
  EXPECT_TRUE(RunToBool("Number.isInteger(util.getObjectHash(object))"));
  v8::Local<v8::Object> object = Run("object").ToLocalChecked().As<v8::Object>();
  // The identity hash stays the same for the life of an object, so it does not matter which side
  // asks first.
  EXPECT_EQ(RunToNumber("util.getObjectHash(object)"), object->GetIdentityHash());

  // Only the address is used. Static storage keeps it valid for as long as the wrapper may live.
  static int native_side;
  SetGlobal("alive", MakeWrapperLike(&native_side));
  EXPECT_TRUE(RunToBool("Number.isInteger(util.getObjectHash(alive))"));
  SetGlobal("gone", MakeWrapperLike(nullptr));
  EXPECT_EQ(RunExpectingException("util.getObjectHash(gone)"), "Error: Object has been destroyed");
}

TEST_F(ScriptEngineUtilModuleTest, TakeHeapSnapshotLeavesTheSnapshotWithTheProfiler) {
  v8::HeapProfiler* profiler = isolate()->GetHeapProfiler();
  // Compared as a difference, so snapshots that already exist do not disturb the test.
  int before = profiler->GetSnapshotCount();
  Run("util.takeHeapSnapshot();");
  EXPECT_EQ(profiler->GetSnapshotCount(), before + 1);
  // The profiler owns the snapshots and keeps them until they are deleted.
  profiler->DeleteAllHeapSnapshots();
}

TEST_F(ScriptEngineUtilModuleTest, RequestGarbageCollectionCollectsUnreachableObjects) {
  // This executable runs with --expose-gc, without which the engine refuses the request.
  struct Watch {
    v8::Global<v8::Object> object;
    bool collected = false;
  } watch;
  {
    // The local handle from Run would keep the object alive. Closing this scope leaves
    // `watch.object` as the only reference, which SetWeak then stops from counting.
    v8::HandleScope scope(isolate());
    watch.object.Reset(isolate(), Run("({ big: new Array(1000).fill(1) })").ToLocalChecked().As<v8::Object>());
  }
  watch.object.SetWeak(
      &watch,
      [](const v8::WeakCallbackInfo<Watch>& info) {
        // V8 requires the handle to be reset in this first callback and allows hardly any other
        // call into the engine here, so it only sets a flag besides.
        info.GetParameter()->object.Reset();
        info.GetParameter()->collected = true;
      },
      v8::WeakCallbackType::kParameter);
  Run("util.requestGarbageCollectionForTesting();");
  // There is no waiting in between: the collection and its callback must be over when the call
  // returns.
  EXPECT_TRUE(watch.collected);
}

// GoogleTest runs suites whose name ends in DeathTest before the others.
class ScriptEngineUtilModuleDeathTest : public ScriptEngineUtilModuleTest {
 protected:
  void SetUp() override {
    // The process runs V8's threads: a death test starts the executable afresh instead of forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptEngineUtilModuleTest::SetUp();
  }
};

TEST_F(ScriptEngineUtilModuleDeathTest, TriggerFatalErrorStopsTheProcessWithAnEngineError) {
  // The statement runs in a child process, and the text is a pattern matched against that child's
  // error output.
  EXPECT_DEATH(Run("util.triggerFatalErrorForTesting();"), "Circular extension dependency");
}

TEST_F(ScriptEngineUtilModuleTest, RunUntilIdleRunsTheReadyTasksOfTheThread) {
  base::SingleThreadTaskExecutor executor;
  std::string log;
  // The second task is posted only while the first runs. Running just the tasks queued at the
  // start would leave the log at "first ".
  executor.task_runner()->PostTask(base::BindOnce(
      [](std::string* log) {
        *log += "first ";
        // Posted while the loop runs: still ready before it goes idle.
        base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
            base::BindOnce([](std::string* log) { *log += "second"; }, log));
      },
      &log));
  Run("util.runUntilIdle();");
  EXPECT_EQ(log, "first second");
}

TEST_F(ScriptEngineUtilModuleTest, RunUntilIdleWithoutATaskLoopDoesNothing) {
  // No executor is created in this test, so the call must return without a loop to run.
  EXPECT_EQ(RunToString("String(util.runUntilIdle())"), "undefined");
}

}  // namespace
}  // namespace api
