#pragma once

// The runtime's own members of the script runtime's process object: process and system statistics, the creation
// time, heap snapshots, and a way for scripts to have the runtime run their environment's due callbacks from
// outside the loop. Names and results are listed in docs/api.md ("Process object").
//
//   runtime::ProcessBindings bindings(loop);           // one per process, on its script-runtime loop
//   bindings.BindProcess(isolate, process_object);     // on each environment's process object
//
// Every member runs on the process's main thread.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstddef>
#include <list>
#include <memory>

#include "engine/base/functional/callback.h"
#include "engine/base/process/process.h"
#include "src/binding/dictionary.h"
#include "src/binding/promise.h"
#include "src/runtime/process_metrics.h"

namespace runtime {

// The rejection of a process's memory figures that cannot be read (also a page's without a renderer).
inline constexpr char kMemoryDumpFailedMessage[] = "Failed to create memory dump";

// Settles `promise` with the memory figures of `process` ({residentSet, private, shared} in KiB), or rejects
// it when they cannot be read. Runs on the promise's thread.
void SettleProcessMemoryInfo(binding::Promise<binding::Dictionary> promise, base::ProcessId process);

class ProcessBindings {
 public:
  // `loop` must outlive this object and be run again after it is gone, which frees its handle.
  explicit ProcessBindings(uv_loop_t* loop);
  ProcessBindings(const ProcessBindings&) = delete;
  ProcessBindings& operator=(const ProcessBindings&) = delete;
  // The environments must have been removed, or had their pass, while their isolates are alive.
  virtual ~ProcessBindings();

  // Sets every member on `process`: BindTo's, takeHeapSnapshot(path) and activateUvLoop().
  void BindProcess(v8::Isolate* isolate, v8::Local<v8::Object> process);

  // Sets the members that need no state of a ProcessBindings: crash(), hang(), getCreationTime(),
  // getHeapStatistics(), getAllocatorMemory(), getProcessMemoryInfo() (main process only),
  // getSystemMemoryInfo(), getSystemVersion() and getCPUUsage(), in the current context. `metrics`, of the
  // process they report on, must outlive the functions.
  static void BindTo(binding::Dictionary process, ProcessMetrics* metrics);

  // Drops the queued callback pass of an environment that goes away.
  void RemoveEnvironment(node::Environment* environment);

  // The environments waiting for a callback pass.
  size_t pending_environment_count() const { return pending_.size(); }

  // Ends the process at once with an access fault, which the crash reporter records as a crash.
  [[noreturn]] static void Crash();
  // Never returns: the process stops responding.
  [[noreturn]] static void Hang();

 private:
  struct PendingEnvironment;

  // activateUvLoop(): queues the calling environment, once, for the next callback pass.
  void ActivateUvLoop(v8::Isolate* isolate);

  static void OnWakeup(uv_async_t* handle);
  // Opens and closes a callback scope in each queued environment: closing it runs what became due there
  // (next-tick callbacks and microtasks).
  void RunCallbackPass();

  // Owned; freed by the loop once closed.
  uv_async_t* const wakeup_;
  std::list<PendingEnvironment> pending_;
  // The rest of the pass that runs now. Requests made during a pass wait in `pending_` for the next one.
  std::list<PendingEnvironment> in_pass_;
  const std::unique_ptr<ProcessMetrics> metrics_;
};

}  // namespace runtime
