#pragma once

// The script runtime of one dedicated worker whose page allows the runtime in workers: an integration of the
// private-loop kind with an event loop of its own, the runtime's process bindings on that loop, and the
// worker's environment of type "worker" on the worker's context. Worker environments share a loop neither with
// the page nor with each other, so a worker's timers run while its page's thread is blocked.
//
//   // on the worker's thread, from the script-integrated client's worker hooks:
//   WorkerRuntimeObserver* observer = WorkerRuntimeObserver::Create();
//   observer->ScriptReadyForEvaluation(context);   // environment made, loaded and polled
//   ...
//   observer->ContextWillDestroy(context);         // "exit", environment gone, observer destroyed
//
// The observer lives in a slot of its thread (Current), which deletes it when the thread ends with it still
// there. Worker thread only: everything it holds is used there alone.

#include <node.h>
#include <v8.h>

#include <map>
#include <memory>

namespace gin {
class PerIsolateData;
}

namespace runtime {
class ProcessBindings;
class ScriptRuntimeIntegration;
}  // namespace runtime

namespace renderer {

class WorkerRuntimeObserver {
 public:
  // The calling thread's observer, or null.
  static WorkerRuntimeObserver* Current();
  // A new observer in the calling thread's slot; one already there is destroyed first.
  static WorkerRuntimeObserver* Create();

  WorkerRuntimeObserver(const WorkerRuntimeObserver&) = delete;
  WorkerRuntimeObserver& operator=(const WorkerRuntimeObserver&) = delete;
  ~WorkerRuntimeObserver();

  // Makes, loads and starts polling the environment of the worker's context `context`, entered or not.
  void ScriptReadyForEvaluation(v8::Local<v8::Context> context);
  // Emits "exit" on the environment of `context` (when it has one and its script did not end it) and destroys
  // it; then clears the thread's slot, which destroys this observer.
  void ContextWillDestroy(v8::Local<v8::Context> context);

 private:
  WorkerRuntimeObserver();

  const std::unique_ptr<runtime::ScriptRuntimeIntegration> integration_;
  const std::unique_ptr<runtime::ProcessBindings> process_bindings_;
  std::map<node::Environment*, std::shared_ptr<node::Environment>> environments_;
  // The script bindings' per-isolate data of the worker's isolate, made with its environment.
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
  // The worker's script ended its environment (the runtime emitted "exit" then).
  bool exited_by_script_ = false;
};

}  // namespace renderer
