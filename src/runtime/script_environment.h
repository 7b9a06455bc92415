#pragma once

// The script engine of a process: the engine platform, the one process isolate and the context that stays
// entered for the isolate's whole life. Created first of all script objects and destroyed last.
//
//   runtime::ScriptEnvironment script_environment(integration.loop(), /*log_near_heap_limit=*/false);
//   v8::Isolate* isolate = runtime::GetProcessIsolate();       // same as script_environment.isolate()
//   integration.Initialize(isolate->GetCurrentContext());
//   ... create and load the script-runtime environment in that context ...
//   script_environment.CreateMicrotaskRunner();               // promise reactions after every engine task
//   ... main loop ...
//   script_environment.DestroyMicrotaskRunner();              // before the environment is released
//
// Main thread only: the isolate lock is held from construction to destruction.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <memory>
#include <optional>

namespace gin {
class IsolateHolder;
}

namespace runtime {

class MicrotaskRunner;

// Appended to the fixed engine flags of the process: the value of this switch is handed to the script engine.
inline constexpr char kJsFlagsSwitch[] = "js-flags";

class ScriptEnvironment {
 public:
  // Initialises the script engine with a platform of its own, creates the process isolate (whose tasks the
  // platform posts to `event_loop`), enters it and a fresh script-runtime context. With
  // `log_near_heap_limit` the isolate logs a warning when its heap is about to run out. Once per process:
  // the script engine cannot be initialised twice.
  ScriptEnvironment(uv_loop_t* event_loop, bool log_near_heap_limit);
  ScriptEnvironment(const ScriptEnvironment&) = delete;
  ScriptEnvironment& operator=(const ScriptEnvironment&) = delete;
  // Leaves the context and the isolate and disposes of the isolate. The script engine itself stays
  // initialised: its process-wide disposal (v8::V8::Dispose, then v8::V8::DisposePlatform) is the caller's
  // last step, and because that disposal still uses the platform, the platform is deleted only when the process
  // ends.
  ~ScriptEnvironment();

  node::MultiIsolatePlatform* platform() const { return platform_.get(); }
  v8::Isolate* isolate() const { return isolate_; }

  // Makes pending microtasks run after every task of the current thread's task loop, replacing an earlier
  // runner.
  void CreateMicrotaskRunner();
  // Destroys every object registered for exit clean-up (newest first), then stops running microtasks after
  // tasks. Call before the script-runtime environment is released.
  void DestroyMicrotaskRunner();

 private:
  std::unique_ptr<node::MultiIsolatePlatform> platform_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  std::unique_ptr<gin::IsolateHolder> isolate_holder_;
  v8::Isolate* isolate_ = nullptr;
  std::optional<v8::Locker> locker_;
  v8::Global<v8::Context> context_;
  std::unique_ptr<MicrotaskRunner> microtask_runner_;
  bool microtask_runner_registered_ = false;
};

// The process isolate. Stops the process when there is none (before the ScriptEnvironment exists or after it
// has gone).
v8::Isolate* GetProcessIsolate();

}  // namespace runtime
