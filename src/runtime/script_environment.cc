#include "src/runtime/script_environment.h"

#include <v8-profiler.h>

#include <string>

#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/thread_pool.h"
#include "engine/gin/isolate_holder.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/runtime/microtask_runner.h"

namespace runtime {

namespace {

// Every isolate of the runtime may compile WebAssembly and drops unused WebAssembly code; the engine-flags
// switch comes after, so a developer can turn either off.
constexpr char kEngineFlags[] = "--expose-wasm --wasm-code-gc ";

// What a start allocates before its main script has run (the script runtime's bootstrap, the runtime's own
// scripts, an application's first modules) fits into a young generation of this size (4 MiB half-spaces). From
// the engine's own 1 MiB half-spaces a start collects garbage three or four times, a millisecond or two each,
// and nearly everything it makes stays alive. Pages are touched only as objects are made in them.
constexpr size_t kInitialYoungGenerationBytes = size_t{12} << 20;

v8::Isolate* g_process_isolate = nullptr;

// The engine's process-wide disposal, which comes after the ScriptEnvironment (it is the process's last step),
// still reports to the platform's tracing controller: the platform outlives the environment until the process
// ends.
std::unique_ptr<node::MultiIsolatePlatform>& RetiredPlatform() {
  static std::unique_ptr<node::MultiIsolatePlatform> platform;
  return platform;
}

size_t LogNearHeapLimit(void* data, size_t current_heap_limit, size_t initial_heap_limit) {
  LOG(WARNING) << "The script heap is about to run out (limit " << current_heap_limit << " bytes, initially "
               << initial_heap_limit << ")";
  return current_heap_limit;
}

}  // namespace

ScriptEnvironment::ScriptEnvironment(uv_loop_t* event_loop, bool log_near_heap_limit) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(event_loop);
  CHECK(!g_process_isolate) << "one script environment per process";

  std::string engine_flags = kEngineFlags;
  if (base::CommandLine::InitializedForCurrentProcess()) {
    engine_flags += base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kJsFlagsSwitch);
  }
  v8::V8::SetFlagsFromString(engine_flags.c_str(), engine_flags.size());

  // Without a tracing controller of the runtime's own (none exists before the runtime's process-wide
  // initialisation, which comes later), the platform makes its own.
  platform_ = node::MultiIsolatePlatform::Create(base::RecommendedMaxNumberOfThreadsInThreadGroup(3, 8, 0.1, 0),
                                                 node::GetTracingController());
  v8::V8::InitializePlatform(platform_.get());
  v8::V8::Initialize();

  isolate_ = v8::Isolate::Allocate();
  CHECK(isolate_);
  platform_->RegisterIsolate(isolate_, event_loop);
  g_process_isolate = isolate_;

  allocator_ = node::ArrayBufferAllocator::Create();
  isolate_holder_ = std::make_unique<gin::IsolateHolder>(isolate_, allocator_.get(), kInitialYoungGenerationBytes);
  // Detailed source positions must be on before the first script compiles: turned on later, the engine walks
  // the heap and parses every function compiled so far again to collect them. The environments made on this
  // isolate rely on it being on already (see ScriptRuntimeIntegration::CreateEnvironmentWithArgs).
  v8::CpuProfiler::UseDetailedSourcePositionsForProfiling(isolate_);
  if (log_near_heap_limit) isolate_->AddNearHeapLimitCallback(&LogNearHeapLimit, nullptr);

  locker_.emplace(isolate_);
  isolate_->Enter();
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = node::NewContext(isolate_);
  CHECK(!context.IsEmpty());
  context_.Reset(isolate_, context);
  context->Enter();
}

ScriptEnvironment::~ScriptEnvironment() {
  DCHECK_ON_MAIN_THREAD();
  {
    v8::HandleScope handle_scope(isolate_);
    isolate_->GetCurrentContext()->Exit();
  }
  context_.Reset();
  // Wrappers and template caches let go of their handles while the isolate still runs tasks.
  isolate_holder_->isolate_data()->NotifyIsolateWillBeDisposed();
  isolate_->Exit();
  g_process_isolate = nullptr;
  platform_->UnregisterIsolate(isolate_);
  if (microtask_runner_registered_) base::CurrentThread::RemoveTaskObserver(microtask_runner_.get());
  microtask_runner_.reset();
  locker_.reset();
  isolate_ = nullptr;
  isolate_holder_.reset();
  allocator_.reset();
  // No isolate is left for its worker threads to serve.
  RetiredPlatform() = std::move(platform_);
}

void ScriptEnvironment::CreateMicrotaskRunner() {
  if (microtask_runner_registered_) base::CurrentThread::RemoveTaskObserver(microtask_runner_.get());
  microtask_runner_ = std::make_unique<MicrotaskRunner>(isolate_);
  base::CurrentThread::AddTaskObserver(microtask_runner_.get());
  microtask_runner_registered_ = true;
}

void ScriptEnvironment::DestroyMicrotaskRunner() {
  {
    v8::HandleScope handle_scope(isolate_);
    binding::ExitCleanupRegistry::DoCleanup();
  }
  if (microtask_runner_registered_) base::CurrentThread::RemoveTaskObserver(microtask_runner_.get());
  microtask_runner_registered_ = false;
}

v8::Isolate* GetProcessIsolate() {
  CHECK(g_process_isolate) << "no process isolate";
  return g_process_isolate;
}

}  // namespace runtime
