/*
 * Drives a libuv loop from the thread's own task loop, without blocking the thread. A watcher on
 * the loop's backend descriptor and a delayed task for its next timer both lead to
 * RunPlatformLoop, which runs what is ready and arms the delayed task anew.
 */
#include "engine/renderer/web/worker_isolate.h"

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"

namespace web {

WorkerIsolate::WorkerIsolate(node::MultiIsolatePlatform* platform)
    : platform_(platform), allocator_(node::ArrayBufferAllocator::Create()) {
  CHECK(platform_);
  CHECK_EQ(uv_loop_init(&loop_), 0);
  CHECK_EQ(uv_async_init(&loop_, &keep_alive_, nullptr), 0);
  isolate_ = node::NewIsolate(allocator_.get(), &loop_, platform_);
  CHECK(isolate_) << "Node made no isolate for the worker";
  node::IsolateSettings settings;
  settings.policy = v8::MicrotasksPolicy::kScoped;
  node::SetIsolateUpForNode(isolate_, settings);
  watch_ = base::FdWatcher::Watch(uv_backend_fd(&loop_), base::FdWatcher::Mode::kReadable,
                                  base::BindRepeating(&WorkerIsolate::RunPlatformLoop, weak_factory_.GetWeakPtr()));
}

WorkerIsolate::~WorkerIsolate() {
  // Both wake-ups stop first, so from here on only the explicit uv_run calls drive the loop.
  watch_.reset();
  timer_factory_.InvalidateWeakPtrs();
  bool platform_finished = false;
  platform_->AddIsolateFinishedCallback(
      isolate_, [](void* finished) { *static_cast<bool*>(finished) = true; }, &platform_finished);
  platform_->UnregisterIsolate(isolate_);
  isolate_->Dispose();
  // The platform lets go of the isolate's task queues on the loop's thread.
  while (!platform_finished) uv_run(&loop_, UV_RUN_ONCE);
  // uv_loop_close fails while a handle is open, so the loop runs until the close is done.
  uv_close(reinterpret_cast<uv_handle_t*>(&keep_alive_), nullptr);
  while (uv_run(&loop_, UV_RUN_NOWAIT) != 0) {
  }
  CHECK_EQ(uv_loop_close(&loop_), 0);
}

void WorkerIsolate::RunPlatformLoop() {
  timer_factory_.InvalidateWeakPtrs();
  uv_run(&loop_, UV_RUN_NOWAIT);
  // The timeout counts from the loop's cached time: a timer due at 150 gives 50 at a cached 100,
  // but 20 at a refreshed 130.
  uv_update_time(&loop_);
  const int timeout_ms = uv_backend_timeout(&loop_);
  // Negative means no timer is pending.
  if (timeout_ms < 0) return;
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      base::BindOnce(&WorkerIsolate::RunPlatformLoop, timer_factory_.GetWeakPtr()),
      base::TimeDelta::FromMilliseconds(timeout_ms));
}

}  // namespace web
