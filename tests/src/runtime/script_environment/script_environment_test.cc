/*
 * Tests the process isolate, the prepared event class and the microtask runner on the one script
 * side that main() brings up. That state is shared, so globals and a runner left behind would
 * reach later tests, and a test that creates the runner destroys it again. To see when microtasks
 * run, the tests post tasks to the shared executor, drain it with a run loop, and then look at a
 * script global or at a count of checkpoints. The death test takes the shared state apart in a
 * process of its own.
 */
#include "src/runtime/script_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/runtime/event_object_constructor.h"
#include "src/runtime/isolate_hooks.h"
#include "src/runtime/script_runtime_integration.h"
#include "tests/src/runtime/script_environment/process_under_test.h"

namespace runtime {
namespace {

using ::testing::ElementsAre;

// Needs an open handle scope and an entered context. A source that does not compile or that throws
// ends the process at ToLocalChecked, so pass only scripts that are expected to succeed.
v8::Local<v8::Value> RunScript(v8::Isolate* isolate, const char* source) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Script> script =
      v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, source).ToLocalChecked()).ToLocalChecked();
  return script->Run(context).ToLocalChecked();
}

std::string RunToString(v8::Isolate* isolate, const char* source) {
  v8::String::Utf8Value text(isolate, RunScript(isolate, source));
  // Passing the length keeps a null character in the result from cutting the text short.
  return std::string(*text, text.length());
}

// Counts the microtask checkpoints of the isolate: one per callback scope that closes.
class CheckpointCounter {
 public:
  // The isolate holds the address of this object as callback data, so the destructor has to remove
  // the same pair of function and data before the object goes away.
  explicit CheckpointCounter(v8::Isolate* isolate) : isolate_(isolate) {
    isolate_->AddMicrotasksCompletedCallback(&Count, this);
  }
  ~CheckpointCounter() { isolate_->RemoveMicrotasksCompletedCallback(&Count, this); }
  int count() const { return count_; }

 private:
  static void Count(v8::Isolate*, void* data) { ++static_cast<CheckpointCounter*>(data)->count_; }
  v8::Isolate* const isolate_;
  int count_ = 0;
};

class ScriptEnvironmentTest : public ::testing::Test {
 protected:
  ScriptEnvironment& script_environment() { return *Process().script_environment; }
  v8::Isolate* isolate() { return script_environment().isolate(); }

  void PostTask(base::OnceClosure task) { Process().executor->task_runner()->PostTask(std::move(task)); }

  // One engine task that settles a promise, one that reports whether its reaction had run.
  bool ReactionRanBeforeTheNextTask() {
    // The resolver goes into a global so that a separate task can call it later. Once settled, the
    // reaction waits in the microtask queue, and reacted turns true only when a checkpoint runs
    // it.
    RunScript(isolate(),
              "globalThis.reacted = false;"
              "new Promise((resolve) => { globalThis.settle = resolve; }).then(() => { reacted = true; });");
    bool reacted = false;
    PostTask(base::BindOnce([](v8::Isolate* isolate) { RunScript(isolate, "settle()"); }, isolate()));
    // Tasks run in the order they were posted, so this one sees true only if a checkpoint came
    // between the two. The raw pointer to the local holds because RunUntilIdle runs the task
    // before this method returns.
    PostTask(base::BindOnce(
        [](v8::Isolate* isolate, bool* reacted) { *reacted = RunToString(isolate, "String(reacted)") == "true"; },
        isolate(), base::Unretained(&reacted)));
    base::RunLoop().RunUntilIdle();
    // Let a pending reaction run before the next test.
    isolate()->PerformMicrotaskCheckpoint();
    return reacted;
  }

  // Stays open for the whole test, so test bodies can create handles without a scope of their own.
  v8::HandleScope handle_scope_{Process().script_environment->isolate()};
};

TEST_F(ScriptEnvironmentTest, ProcessIsolateIsTheEnvironmentsForItsWholeLife) {
  EXPECT_EQ(GetProcessIsolate(), isolate());
  EXPECT_EQ(v8::Isolate::GetCurrent(), isolate());
  // The context entered at construction is the one the main process's environment was created in.
  ASSERT_TRUE(isolate()->InContext());
  EXPECT_TRUE(IsScriptRuntimeContext(isolate()->GetCurrentContext()));
  EXPECT_EQ(RunToString(isolate(), "process.type"), "browser");
  EXPECT_TRUE(IsScriptRuntimeInitialized());
}

TEST_F(ScriptEnvironmentTest, InitializationPreparedTheEventObjectClass) {
  v8::Local<v8::Context> context = isolate()->GetCurrentContext();
  v8::Local<v8::Function> constructor = GetEventObjectConstructor(context);
  // Asking twice must give the same function; otherwise event objects in one context could belong
  // to different classes.
  EXPECT_EQ(constructor, GetEventObjectConstructor(context));
  v8::String::Utf8Value name(isolate(), constructor->GetName());
  EXPECT_STREQ(*name, "Event");
  // Scripts may construct event objects.
  ASSERT_TRUE(context->Global()
                  ->Set(context, v8::String::NewFromUtf8Literal(isolate(), "EventForTest"), constructor)
                  .FromJust());
  EXPECT_EQ(RunToString(isolate(),
                        "const e = new EventForTest(); const before = e.defaultPrevented;"
                        "e.preventDefault(); `${before} ${e.defaultPrevented}`"),
            "false true");
}

TEST_F(ScriptEnvironmentTest, MicrotasksRunAfterEveryEngineTask) {
  script_environment().CreateMicrotaskRunner();
  EXPECT_TRUE(ReactionRanBeforeTheNextTask());
  script_environment().DestroyMicrotaskRunner();
}

TEST_F(ScriptEnvironmentTest, CreatingTheRunnerAgainLeavesOneObserver) {
  script_environment().CreateMicrotaskRunner();
  script_environment().CreateMicrotaskRunner();
  CheckpointCounter counter(isolate());
  // The empty task runs no script, so a checkpoint counted here comes from the runner's handling
  // of the task.
  PostTask(base::BindOnce([] {}));
  base::RunLoop().RunUntilIdle();
  // Two observers would close two callback scopes, and run two checkpoints, after the one task.
  EXPECT_EQ(counter.count(), 1);
  EXPECT_TRUE(ReactionRanBeforeTheNextTask());
  script_environment().DestroyMicrotaskRunner();
}

// Writes its id to the list when destroyed, which makes the clean-up order visible. The list must
// outlive the object.
class Recorder : public binding::ExitCleanupRegistry {
 public:
  Recorder(int id, std::vector<int>* destroyed) : id_(id), destroyed_(destroyed) {}
  ~Recorder() override { destroyed_->push_back(id_); }

 private:
  int id_;
  std::vector<int>* destroyed_;
};

TEST_F(ScriptEnvironmentTest, DestroyingTheRunnerCleansUpNewestFirstAndStopsMicrotasks) {
  script_environment().CreateMicrotaskRunner();
  std::vector<int> destroyed;
  // The pointers are dropped because destroying the runner deletes these objects. Created as 1, 2,
  // 3, they go as 3, 2, 1, so a newer object can still use an older one during its own clean-up.
  for (int id = 1; id <= 3; ++id) new Recorder(id, &destroyed);
  script_environment().DestroyMicrotaskRunner();
  EXPECT_THAT(destroyed, ElementsAre(3, 2, 1));

  CheckpointCounter counter(isolate());
  // With the runner gone, no checkpoint falls between the two tasks, and the second finds the
  // reaction still queued.
  EXPECT_FALSE(ReactionRanBeforeTheNextTask());
  // Only the test's own checkpoint ran.
  EXPECT_EQ(counter.count(), 1);
}

// A plain TEST, because the fixture's handle scope would still be open on the isolate that the
// statement destroys.
TEST(ScriptEnvironmentDeathTest, NoProcessIsolateAfterDestruction) {
  // This style starts the test binary again for the child, so main() brings up a complete script
  // side there; a bare fork would copy the state but not the engine's other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child alone, so the parent keeps its own state for main() to take
  // down. The environment goes before the ScriptEnvironment because it lives in that object's
  // isolate.
  EXPECT_DEATH(
      {
        node::Stop(Process().environment.get());
        Process().environment.reset();
        Process().script_environment.reset();
        GetProcessIsolate();
      },
      "no process isolate");
}

}  // namespace
}  // namespace runtime
