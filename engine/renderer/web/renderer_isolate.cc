/*
 * Creates the isolate through Node, publishes it in a process-wide pointer and tears it down
 * together with the platform's bookkeeping. The destructor may block, because it turns the loop
 * until the platform reports that it has finished with the isolate.
 */
#include "engine/renderer/web/renderer_isolate.h"

#include "engine/base/logging.h"

namespace web {
namespace {

RendererIsolate* g_current = nullptr;

}  // namespace

// static
RendererIsolate* RendererIsolate::Current() { return g_current; }

RendererIsolate::RendererIsolate(node::MultiIsolatePlatform* platform, uv_loop_t* loop)
    : platform_(platform), loop_(loop), allocator_(node::ArrayBufferAllocator::Create()) {
  CHECK(platform_ && loop_);
  isolate_ = node::NewIsolate(allocator_.get(), loop_, platform_);
  CHECK(isolate_) << "Node made no isolate for the renderer";
  node::IsolateSettings settings;
  settings.policy = v8::MicrotasksPolicy::kScoped;
  node::SetIsolateUpForNode(isolate_, settings);
  CHECK(!g_current) << "one renderer isolate per process";
  g_current = this;
}

RendererIsolate::~RendererIsolate() {
  g_current = nullptr;
  bool platform_finished = false;
  // Added while the isolate is still registered, so that the report cannot be missed. It writes to
  // a local of this destructor, which therefore must not return before the flag is set.
  platform_->AddIsolateFinishedCallback(
      isolate_, [](void* finished) { *static_cast<bool*>(finished) = true; }, &platform_finished);
  platform_->UnregisterIsolate(isolate_);
  isolate_->Dispose();
  // The platform lets go of the isolate's task queues on the loop's thread.
  while (!platform_finished) uv_run(loop_, UV_RUN_ONCE);
}

}  // namespace web
