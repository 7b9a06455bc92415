/*
 * Checks that MicrotaskRunner, registered as a task observer, lets promise reactions run between
 * two engine tasks. RunTwoTasks settles a promise from native code in one task and reads in the
 * next what has run, once with the runner and once without it. A further test uses a context
 * created directly through V8, without a Node environment. The runner is registered by pointer, so
 * it has to be removed before it goes out of scope.
 */
#include "src/runtime/microtask_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "tests/support/node_test_fixture.h"

namespace runtime {
namespace {

class MicrotaskRunnerTest : public testing_support::NodeTest {
 protected:
  // Posts two engine tasks: the first settles a promise and queues a next-tick callback from native code, the
  // second records what had run by then.
  std::string RunTwoTasks() {
    // The promise's executor runs at once, so `settle` holds the resolve function when Run
    // returns, and the reaction waits until something calls it.
    Run("globalThis.seen = [];"
        "globalThis.settle = null;"
        "new Promise((resolve) => { settle = resolve; }).then(() => seen.push('reaction'));");
    std::string seen_by_second_task;
    executor_.task_runner()->PostTask(base::BindOnce(
        [](MicrotaskRunnerTest* test) {
          v8::HandleScope scope(test->isolate());
          v8::Local<v8::Function> settle =
              test->context()
                  ->Global()
                  ->Get(test->context(), v8::String::NewFromUtf8Literal(test->isolate(), "settle"))
                  .ToLocalChecked()
                  .As<v8::Function>();
          // A direct V8 call opens no Node callback scope, so the reaction is queued here but not
          // run.
          ASSERT_FALSE(settle->Call(test->context(), v8::Undefined(test->isolate()), 0, nullptr).IsEmpty());
          test->Run("process.nextTick(() => seen.push('tick'));");
        },
        base::Unretained(this)));
    // The task writes to a local variable of this method. That holds because RunUntilIdle below
    // runs both tasks before the method returns.
    executor_.task_runner()->PostTask(
        base::BindOnce([](MicrotaskRunnerTest* test, std::string* out) { *out = test->RunToString("seen.join(',')"); },
                       base::Unretained(this), base::Unretained(&seen_by_second_task)));
    base::RunLoop().RunUntilIdle();
    return seen_by_second_task;
  }

  // Gives the test's thread a task runner, and with it the current thread on which observers are
  // registered.
  base::SingleThreadTaskExecutor executor_;
};

TEST_F(MicrotaskRunnerTest, SettledPromiseReactsBeforeTheNextEngineTask) {
  v8::HandleScope scope(isolate());
  MicrotaskRunner runner(isolate());
  base::CurrentThread::AddTaskObserver(&runner);
  std::string seen = RunTwoTasks();
  base::CurrentThread::RemoveTaskObserver(&runner);
  // Next-tick callbacks run first, as after any callback into the script runtime.
  EXPECT_EQ(seen, "tick,reaction");
}

// The control for the test above: it shows that the reaction and the tick there came from the
// runner and not from the fixture or the run loop.
TEST_F(MicrotaskRunnerTest, WithoutTheRunnerNothingSettlesBetweenEngineTasks) {
  v8::HandleScope scope(isolate());
  EXPECT_EQ(RunTwoTasks(), "");
}

TEST_F(MicrotaskRunnerTest, BareEngineContextStillRunsItsMicrotasks) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Context> bare = v8::Context::New(isolate());
  MicrotaskRunner runner(isolate());
  base::CurrentThread::AddTaskObserver(&runner);
  bool reacted = false;
  {
    // Stays entered while the loop runs, so that GetCurrentContext in the task finds this context
    // and not the fixture's.
    v8::Context::Scope context_scope(bare);
    v8::Local<v8::Promise::Resolver> resolver = v8::Promise::Resolver::New(bare).ToLocalChecked();
    v8::Local<v8::Function> reaction = v8::Function::New(
                                           bare,
                                           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                             *static_cast<bool*>(info.Data().As<v8::External>()->Value()) = true;
                                           },
                                           v8::External::New(isolate(), &reacted))
                                           .ToLocalChecked();
    ASSERT_FALSE(resolver->GetPromise()->Then(bare, reaction).IsEmpty());
    // The Global keeps the resolver alive until the task runs, and base::Owned deletes it together
    // with the callback.
    executor_.task_runner()->PostTask(base::BindOnce(
        [](v8::Isolate* isolate, v8::Global<v8::Promise::Resolver>* resolver) {
          v8::HandleScope scope(isolate);
          EXPECT_TRUE(
              resolver->Get(isolate)->Resolve(isolate->GetCurrentContext(), v8::Undefined(isolate)).FromMaybe(false));
        },
        isolate(), base::Owned(new v8::Global<v8::Promise::Resolver>(isolate(), resolver))));
    // Runs inside the block, while the context is entered and `reacted`, whose address the
    // reaction holds, still exists.
    base::RunLoop().RunUntilIdle();
  }
  base::CurrentThread::RemoveTaskObserver(&runner);
  EXPECT_TRUE(reacted);
}

}  // namespace
}  // namespace runtime
