/*
 * Checks what the end of the render thread does to an isolate that is still entered and locked. A
 * dispose observer counts the two stages: the first comes when the thread ends, the second only
 * when the client is destroyed. Between them the isolate must still run script.
 */
#include "src/renderer/renderer_client_core.h"

#include <gtest/gtest.h>
#include <uv.h>

#include "engine/gin/per_isolate_data.h"
#include "engine/renderer/web/renderer_isolate.h"
#include "node_embedding/node_process.h"

namespace renderer {
namespace {

class ClientWithoutContexts : public RendererClientCore {
 public:
  void DidCreateScriptContext(v8::Local<v8::Context>, web::Frame&) override {}
  void WillReleaseScriptContext(v8::Local<v8::Context>, web::Frame&) override {}
};

class Observer : public gin::PerIsolateData::DisposeObserver {
 public:
  void OnIsolateWillBeDisposed() override { ++will_be_disposed; }
  void OnIsolateDisposed() override { ++disposed; }
  int will_be_disposed = 0;
  int disposed = 0;
};

// The render thread ends while it holds the renderer's isolate entered and locked, as the renderer's main does:
// the bindings let go of the isolate there, and it still works until its owner disposes of it.
TEST(RendererClientCoreTest, TheRenderThreadsEndLeavesTheIsolateToItsOwner) {
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  // Declared outside the client's scope, because the client's destruction still calls it.
  Observer observer;
  {
    ClientWithoutContexts client;
    {
      web::RendererIsolate renderer_isolate(node_embedding::NodePlatform(), &loop);
      v8::Isolate* isolate = renderer_isolate.isolate();
      {
        v8::Locker locker(isolate);
        v8::Isolate::Scope isolate_scope(isolate);
        client.RenderThreadStarted();
        gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
        ASSERT_TRUE(data);
        data->AddDisposeObserver(&observer);

        client.RenderThreadWillEnd();
        EXPECT_EQ(observer.will_be_disposed, 1);
        EXPECT_EQ(observer.disposed, 0);
        // The bindings' data is already detached from the isolate here, although the observer's
        // second call is yet to come.
        EXPECT_EQ(gin::PerIsolateData::From(isolate), nullptr);
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = v8::Context::New(isolate);
        v8::Context::Scope context_scope(context);
        v8::Local<v8::String> source = v8::String::NewFromUtf8Literal(isolate, "6 * 7");
        // Compiling and running a script in a fresh context shows that the isolate is usable
        // without the bindings' data.
        v8::Local<v8::Value> result =
            v8::Script::Compile(context, source).ToLocalChecked()->Run(context).ToLocalChecked();
        EXPECT_EQ(result.As<v8::Int32>()->Value(), 42) << "the isolate went with the render thread";
      }
    }
    // The isolate's owner is gone by now, and still the second notice has not been given; it comes
    // as `client` leaves the next scope.
    EXPECT_EQ(observer.disposed, 0);
  }
  EXPECT_EQ(observer.disposed, 1);
  // Lets handles that are still closing finish, since uv_loop_close returns UV_EBUSY while the
  // loop has any left.
  uv_run(&loop, UV_RUN_DEFAULT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

}  // namespace
}  // namespace renderer
