/*
 * Adds the runtime's functions to a process object and runs the callback passes that scripts ask
 * for. Statistics come back as dictionaries, the process's memory figures through a promise that a
 * posted task settles. A callback pass takes another path: ActivateUvLoop queues the environment
 * in `pending_` and signals `wakeup_`, the loop calls OnWakeup, and RunCallbackPass moves the
 * queue to `in_pass_` and works it off. RemoveEnvironment and the destructor clear both lists,
 * taking each isolate's lock to release its context handle.
 */
#include "src/runtime/process_bindings.h"

#include <v8-statistics.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "engine/base/files/file.h"
#include "engine/base/files/file_path.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/task_runner.h"
#include "src/binding/call_arguments.h"
#include "src/binding/current_environment.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/locker.h"
#include "src/binding/promise.h"
#include "src/runtime/application_readiness.h"
#include "src/runtime/heap_snapshot_writer.h"
#include "src/runtime/process_type.h"
#include "src/runtime/system_info.h"

namespace runtime {

namespace {

constexpr char kNotReadyMessage[] = "Memory info is only available after app ready";
constexpr char kProcessMissingMessage[] = "Failed to find the current process in the memory dump result";
constexpr char kSystemMemoryMessage[] = "Unable to retrieve system memory information";

// Rounds down to whole KiB: 1535 bytes give 1, 1023 give 0.
double InKiB(size_t bytes) { return static_cast<double>(bytes >> 10); }

v8::Local<v8::Value> GetCreationTime(ProcessMetrics* metrics, v8::Isolate* isolate) {
  base::Time creation_time = metrics->GetCreationTime();
  if (creation_time.is_null()) return v8::Undefined(isolate);
  // The end and the beginning of time become +/- infinity.
  return v8::Number::New(isolate, creation_time.InMillisecondsFSinceUnixEpoch());
}

binding::Dictionary GetHeapStatistics(v8::Isolate* isolate) {
  v8::HeapStatistics statistics;
  isolate->GetHeapStatistics(&statistics);
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  result.Set("totalHeapSize", InKiB(statistics.total_heap_size()));
  result.Set("totalHeapSizeExecutable", InKiB(statistics.total_heap_size_executable()));
  result.Set("totalPhysicalSize", InKiB(statistics.total_physical_size()));
  result.Set("totalAvailableSize", InKiB(statistics.total_available_size()));
  result.Set("usedHeapSize", InKiB(statistics.used_heap_size()));
  result.Set("heapSizeLimit", InKiB(statistics.heap_size_limit()));
  result.Set("mallocedMemory", InKiB(statistics.malloced_memory()));
  result.Set("peakMallocedMemory", InKiB(statistics.peak_malloced_memory()));
  result.Set("doesZapGarbage", statistics.does_zap_garbage() != 0);
  return result;
}

binding::Dictionary GetAllocatorMemory(v8::Isolate* isolate) {
  AllocatorFigures figures = GetAllocatorFigures();
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  result.Set("allocated", static_cast<double>(figures.allocated_kib));
  result.Set("total", static_cast<double>(figures.total_kib));
  return result;
}

}  // namespace

void SettleProcessMemoryInfo(binding::Promise<binding::Dictionary> promise, base::ProcessId process) {
  ProcessMemoryFigures figures;
  switch (ReadProcessMemoryFigures(process, &figures)) {
    case ProcessMemoryResult::kFailed:
      (void)promise.RejectWithErrorMessage(kMemoryDumpFailedMessage).IsNothing();
      return;
    case ProcessMemoryResult::kProcessMissing:
      (void)promise.RejectWithErrorMessage(kProcessMissingMessage).IsNothing();
      return;
    case ProcessMemoryResult::kOk:
      break;
  }
  // This can run from a posted task with no script frame beneath it, so it opens its own handle
  // scope and enters the promise's context before creating the result.
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(promise.GetContext());
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  result.Set("residentSet", static_cast<double>(figures.resident_set_kib));
  result.Set("private", static_cast<double>(figures.private_kib));
  result.Set("shared", static_cast<double>(figures.shared_kib));
  (void)promise.Resolve(result).IsNothing();
}

namespace {

v8::Local<v8::Promise> GetProcessMemoryInfo(v8::Isolate* isolate) {
  binding::Promise<binding::Dictionary> promise(isolate);
  // Taken before the promise is moved into the task below; afterwards this function has no promise
  // left to get it from.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!IsApplicationReady()) {
    (void)promise.RejectWithErrorMessage(kNotReadyMessage).IsNothing();
    return handle;
  }
  // Answered later, like any other question to the engine.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&SettleProcessMemoryInfo, std::move(promise), base::GetCurrentProcId()));
  return handle;
}

void ReportSystemMemoryInfo(binding::CallArguments* args) {
  SystemMemoryInfo info;
  if (!GetSystemMemoryInfo(&info)) return args->ThrowErrorMessage(kSystemMemoryMessage);
  binding::Dictionary result = binding::Dictionary::CreateEmpty(args->isolate());
  result.Set("total", static_cast<double>(info.total_kib));
  result.Set("free", static_cast<double>(info.free_kib));
  result.Set("swapTotal", static_cast<double>(info.swap_total_kib));
  result.Set("swapFree", static_cast<double>(info.swap_free_kib));
  args->Return(result);
}

// The metrics count 100 per fully used processor, so the division gives a share of the whole
// machine: 200 on 8 processors becomes 25. The metrics object keeps the previous sample, so
// environments bound to the same one share a measuring interval: a call from one restarts it for
// the others.
binding::Dictionary GetCPUUsage(ProcessMetrics* metrics, v8::Isolate* isolate) {
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  result.Set("cumulativeCPUUsage", metrics->GetCumulativeCPUUsage().InSecondsF());
  result.Set("percentCPUUsage", metrics->GetPlatformIndependentCPUUsage() / NumberOfProcessors());
  // Linux does not count the wake-ups of a process.
  result.Set("idleWakeupsPerSecond", 0);
  return result;
}

// Blocks the calling thread while the snapshot is written, hence the allowance. FLAG_CREATE_ALWAYS
// replaces a file that is already at the path.
bool TakeHeapSnapshot(v8::Isolate* isolate, const base::FilePath& path) {
  base::ScopedAllowBlocking allow_blocking;
  base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  return WriteHeapSnapshot(isolate, &file);
}

}  // namespace

// One request for a callback pass. `environment` serves only as an identity to compare and is not
// dereferenced here; the global handle keeps the context alive until it is reset, which needs the
// isolate's lock.
struct ProcessBindings::PendingEnvironment {
  node::Environment* environment;
  v8::Isolate* isolate;
  v8::Global<v8::Context> context;
};

ProcessBindings::ProcessBindings(uv_loop_t* loop)
    : wakeup_(new uv_async_t), metrics_(ProcessMetrics::CreateCurrentProcessMetrics()) {
  CHECK_EQ(uv_async_init(loop, wakeup_, &ProcessBindings::OnWakeup), 0);
  wakeup_->data = this;
  // Only an owed pass keeps the loop alive.
  uv_unref(reinterpret_cast<uv_handle_t*>(wakeup_));
}

ProcessBindings::~ProcessBindings() {
  for (std::list<PendingEnvironment>* list : {&pending_, &in_pass_}) {
    for (PendingEnvironment& entry : *list) {
      binding::Locker locker(entry.isolate);
      entry.context.Reset();
    }
    list->clear();
  }
  // Closing is asynchronous: libuv calls the lambda from a later turn of the loop, so the handle
  // is a separate allocation that outlives this object. After uv_close, OnWakeup is no longer
  // called with the stale `data` pointer.
  uv_close(reinterpret_cast<uv_handle_t*>(wakeup_),
           [](uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); });
}

void ProcessBindings::BindProcess(v8::Isolate* isolate, v8::Local<v8::Object> process) {
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(process->GetCreationContextChecked());
  binding::Dictionary dictionary(isolate, process);
  BindTo(dictionary, metrics_.get());
  dictionary.SetMethod("takeHeapSnapshot", &TakeHeapSnapshot);
  // Unretained holds a bare pointer, so scripts must not call activateUvLoop() once this object is
  // gone.
  dictionary.SetMethod("activateUvLoop", base::BindRepeating(&ProcessBindings::ActivateUvLoop, base::Unretained(this)));
}

// static
void ProcessBindings::BindTo(binding::Dictionary process, ProcessMetrics* metrics) {
  CHECK(metrics);
  process.SetMethod("crash", &ProcessBindings::Crash);
  process.SetMethod("hang", &ProcessBindings::Hang);
  process.SetMethod("getCreationTime", base::BindRepeating(&GetCreationTime, base::Unretained(metrics)));
  process.SetMethod("getHeapStatistics", &GetHeapStatistics);
  process.SetMethod("getAllocatorMemory", &GetAllocatorMemory);
  // In other processes the member is absent rather than a function that fails.
  if (IsBrowserProcess()) process.SetMethod("getProcessMemoryInfo", &GetProcessMemoryInfo);
  process.SetMethod("getSystemMemoryInfo", &ReportSystemMemoryInfo);
  process.SetMethod("getSystemVersion", &OperatingSystemVersion);
  process.SetMethod("getCPUUsage", base::BindRepeating(&GetCPUUsage, base::Unretained(metrics)));
}

void ProcessBindings::RemoveEnvironment(node::Environment* environment) {
  auto is_environment = [environment](const PendingEnvironment& entry) { return entry.environment == environment; };
  // Both lists are searched because a callback run by RunCallbackPass may remove an environment
  // whose turn in the same pass is still to come. Resetting first, under the lock, leaves
  // remove_if only empty handles to destroy.
  for (std::list<PendingEnvironment>* list : {&pending_, &in_pass_}) {
    for (PendingEnvironment& entry : *list) {
      if (!is_environment(entry)) continue;
      binding::Locker locker(entry.isolate);
      entry.context.Reset();
    }
    list->remove_if(is_environment);
  }
}

// static
void ProcessBindings::Crash() {
  // An access fault rather than abort(): the crash reporter records it as the crash it stands for. The address
  // is read through a volatile so that no compiler proves the write undefined and replaces it.
  static volatile uintptr_t invalid_address = 0x10;
  *reinterpret_cast<volatile int*>(invalid_address) = 0;
  // Reached only if the write did not fault; it keeps the promise of [[noreturn]].
  abort();
}

// static
void ProcessBindings::Hang() {
  for (;;) std::this_thread::sleep_for(std::chrono::microseconds(1000000));
}

void ProcessBindings::ActivateUvLoop(v8::Isolate* isolate) {
  node::Environment* environment = binding::CurrentEnvironment(isolate);
  if (!environment) return;
  // Looks in `pending_` alone: an environment whose pass is running, or that still waits in
  // `in_pass_`, may queue again for the next one.
  bool queued = std::any_of(pending_.begin(), pending_.end(), [environment](const PendingEnvironment& entry) {
    return entry.environment == environment;
  });
  if (!queued) {
    pending_.push_back({environment, isolate, v8::Global<v8::Context>(isolate, isolate->GetCurrentContext())});
  }
  // A libuv handle is either referenced or not, with no count: ten calls before the pass are still
  // undone by its single uv_unref.
  uv_ref(reinterpret_cast<uv_handle_t*>(wakeup_));
  // Signals before the handle fires are folded into one wake-up.
  uv_async_send(wakeup_);
}

// static
void ProcessBindings::OnWakeup(uv_async_t* handle) { static_cast<ProcessBindings*>(handle->data)->RunCallbackPass(); }

void ProcessBindings::RunCallbackPass() {
  in_pass_.splice(in_pass_.end(), pending_);
  // Must come before the callbacks: one that calls activateUvLoop() references the handle again,
  // and an unref after the pass would cancel that and could let the loop end with the request
  // unserved. It is also needed when RemoveEnvironment has already emptied the queue.
  uv_unref(reinterpret_cast<uv_handle_t*>(wakeup_));
  while (!in_pass_.empty()) {
    // Moved out and popped before any script runs, and the list is checked afresh each round, so a
    // callback may call RemoveEnvironment without disturbing the entry in use.
    PendingEnvironment entry = std::move(in_pass_.front());
    in_pass_.pop_front();
    v8::Isolate* isolate = entry.isolate;
    binding::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = entry.context.Get(isolate);
    // `entry` is declared before the locker and so destroyed after the lock is released; its
    // handle is therefore emptied here. The local handle keeps the context alive.
    entry.context.Reset();
    v8::Context::Scope context_scope(context);
    { node::CallbackScope callback_scope(isolate, v8::Object::New(isolate), {0, 0}); }
  }
}

}  // namespace runtime
