/*
 * Checks when a RendererIsolate on a libuv loop runs its microtasks. The fixture owns the loop and
 * the test body owns the isolate, which must be gone before the loop is run dry and closed. A
 * counter raised by each queued microtask shows when V8 empties the queue.
 */
#include "engine/renderer/web/renderer_isolate.h"

#include <gtest/gtest.h>

#include <string>

#include "node_embedding/node_process.h"

namespace web {
namespace {

class RendererIsolateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(uv_loop_init(&loop_), 0); }
  // uv_loop_close fails with UV_EBUSY while handles are open, so 0 also shows that the isolate
  // left none behind.
  void TearDown() override { EXPECT_EQ(uv_loop_close(&loop_), 0); }

  uv_loop_t loop_;
};

// Queues a microtask that counts, inside a context of the isolate.
void QueueCountingMicrotask(v8::Isolate* isolate, int* runs) {
  // V8 takes a plain function pointer here, so the lambda captures nothing and the counter travels
  // as the void* argument. The counter must outlive the queue.
  isolate->EnqueueMicrotask([](void* count) { ++*static_cast<int*>(count); }, runs);
}

TEST_F(RendererIsolateTest, MicrotasksRunWhenTheOutermostRunningScopeCloses) {
  {
    RendererIsolate renderer(node_embedding::NodePlatform(), &loop_);
    v8::Isolate* isolate = renderer.isolate();
    EXPECT_EQ(isolate->GetMicrotasksPolicy(), v8::MicrotasksPolicy::kScoped);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);

    int runs = 0;
    {
      v8::MicrotasksScope outer(isolate, v8::MicrotasksScope::kRunMicrotasks);
      {
        v8::MicrotasksScope inner(isolate, v8::MicrotasksScope::kRunMicrotasks);
        QueueCountingMicrotask(isolate, &runs);
      }
      EXPECT_EQ(runs, 0) << "an inner scope's close runs nothing";
    }
    EXPECT_EQ(runs, 1);

    {
      v8::MicrotasksScope leave(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
      QueueCountingMicrotask(isolate, &runs);
    }
    EXPECT_EQ(runs, 1) << "a scope that does not run microtasks leaves them queued";
    { v8::MicrotasksScope run(isolate, v8::MicrotasksScope::kRunMicrotasks); }
    // The microtask left over from the scope before runs when this empty scope closes, taking the
    // count from 1 to 2.
    EXPECT_EQ(runs, 2);
  }
  // The isolate is destroyed by now. This run lets libuv finish closing its handles, which the
  // close in TearDown depends on.
  uv_run(&loop_, UV_RUN_DEFAULT);
}

}  // namespace
}  // namespace web
