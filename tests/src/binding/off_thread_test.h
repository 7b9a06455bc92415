#pragma once

// Checks shared by the process types: whatever the process, script handles handed to another thread go back
// to the isolate's thread to be settled or freed.

#include <gtest/gtest.h>
#include <v8.h>

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/thread.h"
#include "src/binding/promise.h"
#include "src/binding/ref_counted_persistent.h"
#include "tests/src/binding/isolate_thread_test.h"

namespace binding {

class OffThreadTest : public IsolateThreadTest {
 protected:
  // Runs `task` on a worker thread and returns once it has run there.
  static void RunOnWorker(base::OnceClosure task) {
    base::Thread worker("Worker");
    worker.Start();
    worker.task_runner()->PostTask(std::move(task));
    worker.Stop();
  }

  void ExpectResolutionFromAWorkerWaitsForTheIsolateThread() {
    v8::HandleScope scope(isolate());
    Promise<void> promise(isolate());
    v8::Local<v8::Promise> handle = promise.GetHandle();
    RunOnWorker(base::BindOnce([](Promise<void> moved) { Promise<void>::ResolvePromise(std::move(moved)); },
                               std::move(promise)));
    EXPECT_EQ(handle->State(), v8::Promise::kPending);
    RunIsolateThreadTasks();
    EXPECT_EQ(handle->State(), v8::Promise::kFulfilled);
  }

  // The held object stays alive until the record is freed, so a weak observer shows when that happens.
  void ExpectLastReleaseOnAWorkerFreesOnTheIsolateThread() {
    v8::Global<v8::Object> observer;
    scoped_refptr<RefCountedPersistent<v8::Object>> value;
    {
      v8::HandleScope scope(isolate());
      v8::Local<v8::Object> object = v8::Object::New(isolate());
      observer.Reset(isolate(), object);
      observer.SetWeak();
      value = RefCountedPersistent<v8::Object>::Create(isolate(), object);
    }
    RunOnWorker(base::BindOnce([](scoped_refptr<RefCountedPersistent<v8::Object>> last) {}, std::move(value)));
    CollectAllGarbage();
    EXPECT_FALSE(observer.IsEmpty()) << "the record was freed on the worker";
    RunIsolateThreadTasks();
    CollectAllGarbage();
    EXPECT_TRUE(observer.IsEmpty()) << "the record was not freed by the posted task";
  }
};

}  // namespace binding
