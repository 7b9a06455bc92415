#pragma once

// The script runtime inside a process of the runtime: its one-time initialisation, the creation and loading
// of the process's script-runtime environment, and the embedding of the runtime's event loop into the
// thread's task loop (runtime::EventLoopEmbedding). What differs between the kinds of process is the kind's row
// of the kinds table (script_runtime_kind.h); the integration reads it and tests no kind itself.
//
// In the main process:
//
//   runtime::ScriptRuntimeIntegration integration(runtime::ScriptRuntimeKind::kBrowser);
//   runtime::ScriptEnvironment script_environment(integration.loop(), false);
//   v8::Local<v8::Context> context = script_environment.isolate()->GetCurrentContext();
//   integration.Initialize(context);
//   std::shared_ptr<node::Environment> environment =
//       integration.CreateEnvironment(context, script_environment.platform());
//   integration.SetEnvironment(environment.get());
//   integration.LoadEnvironment(environment.get());   // bootstrap, init script, then process "run"
//   integration.RunStartupLoop();                     // until the script calls process._endStartLoop()
//   ...
//   integration.PrepareEmbedThread();
//   integration.StartPolling();                       // the thread's task loop now drives the event loop
//   ... main loop ...
//   integration.SetEnvironment(nullptr);              // before the environment is released
//
// Releasing the last reference of the shared handle frees the environment and its isolate data.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "src/runtime/event_loop_embedding.h"
#include "src/runtime/script_runtime_kind.h"
#include "src/runtime/script_runtime_options.h"

namespace runtime {

class ScriptRuntimeIntegration {
 public:
  using Kind = ScriptRuntimeKind;

  using Fuses = ScriptRuntimeFuses;
  static Fuses BuildFuses();

  // Kind kPrivateLoop runs on an event loop of its own; every other kind on the script runtime's default loop.
  explicit ScriptRuntimeIntegration(Kind kind);
  ScriptRuntimeIntegration(const ScriptRuntimeIntegration&) = delete;
  ScriptRuntimeIntegration& operator=(const ScriptRuntimeIntegration&) = delete;
  // For kPrivateLoop closes every handle still open on the private loop and closes the loop.
  virtual ~ScriptRuntimeIntegration();

  Kind kind() const { return kind_; }
  uv_loop_t* loop() const { return loop_; }

  // One-time initialisation of the script runtime for this process, with the process isolate's current
  // context: registers the built-in modules, cleans up the option variables, initialises the runtime with
  // BuildRuntimeArguments() and the kind's flags (printing its errors; an early exit it asks for ends the
  // process with its code) and prepares the event-object class. Once per process, after the
  // ScriptEnvironment exists and before any environment is created.
  void Initialize(v8::Local<v8::Context> context);

  // The runtime's argument list from the process command line (see runtime::BuildRuntimeArguments).
  std::vector<std::string> BuildRuntimeArguments() const;

  // Creates the process's script-runtime environment in `context` (the process isolate's) with the process's
  // arguments. `end_start_loop`, when given, is what the process object's _endStartLoop() calls (main process
  // and renderers only); without it the method ends this integration's start-up spin.
  std::shared_ptr<node::Environment> CreateEnvironment(v8::Local<v8::Context> context,
                                                       node::MultiIsolatePlatform* platform,
                                                       base::RepeatingClosure end_start_loop = {});
  // The same with the caller's lists: `args` (program first; the kind's init script id is inserted at index 1)
  // and `exec_args`, the runtime-only arguments. A creation that fails ends the process.
  std::shared_ptr<node::Environment> CreateEnvironmentWithArgs(v8::Local<v8::Context> context,
                                                               node::MultiIsolatePlatform* platform,
                                                               std::vector<std::string> args,
                                                               std::vector<std::string> exec_args,
                                                               base::RepeatingClosure end_start_loop = {});

  // Starts `environment`, whose context must be the current one (as it is for the process isolate's
  // context): the runtime's own bootstrap, then the runtime's bootstrap script (see
  // runtime::StartScriptRuntimeExecution), then the "run" event on the process object. False when the
  // runtime's scripts failed before the main entry ran (the error has been logged): the environment runs no
  // application. What the main entry throws is the script runtime's uncaught exception, not a failed start.
  bool LoadEnvironment(node::Environment* environment);

  // Set by the process object's _endStartLoop() without a caller-supplied method.
  bool stop_requested() const { return stop_requested_; }

  // The environment the event loop's runs are made in: one this integration created, or null (before it is
  // released). Not owned.
  void SetEnvironment(node::Environment* environment);
  // Main process only (other kinds return at once), before polling starts: runs the event loop in blocking
  // turns until the stop flag is set or the loop has no work left (see EventLoopEmbedding::RunStartupLoop).
  void RunStartupLoop();
  // See EventLoopEmbedding: the thread's task loop watches the event loop itself where it can, else an embed
  // thread does.
  void PrepareEmbedThread() {
    if (!event_loop_embedding_->WatchFromTaskLoop()) event_loop_embedding_->PrepareEmbedThread();
  }
  void StartPolling() { event_loop_embedding_->StartPolling(); }

  void SetFusesForTesting(const Fuses& fuses) { fuses_ = fuses; }
  // Environment flags added to the kind's own, for tests whose process already has an environment that owns
  // the process-wide inspector.
  void AddEnvironmentFlagsForTesting(uint64_t flags) { environment_flags_for_testing_ |= flags; }

 private:
  const Kind kind_;
  const ScriptRuntimeKindTraits& traits_;
  Fuses fuses_ = BuildFuses();
  uint64_t environment_flags_for_testing_ = 0;
  uv_loop_t private_loop_{};
  uv_loop_t* loop_ = nullptr;
  bool stop_requested_ = false;
  // The environment created last, and its context, which its deleter empties.
  node::Environment* created_environment_ = nullptr;
  std::shared_ptr<const v8::Global<v8::Context>> created_environment_context_;
  // Ends before the private loop closes.
  std::unique_ptr<EventLoopEmbedding> event_loop_embedding_;
};

// The start-execution callback of every script-runtime environment of this runtime, for node::LoadEnvironment
// (the plain script-runtime road passes it directly). Decorates the process object (resourcesPath,
// helperExecPath, versions.kestrane) and runs the bootstrap script with (process, require), where `require`
// loads the runtime's own built-in scripts by id and everything else through the script runtime's built-in
// require. Returns the bootstrap's result; empty when it threw (the error is logged). When the bootstrap gives
// the environment's main entry, `main_entry_started` (when given) is set before the entry runs: an exception
// from the entry is the script runtime's uncaught exception, which its listeners may handle, so an empty
// result then is no failed start-up.
v8::MaybeLocal<v8::Value> StartScriptRuntimeExecution(const node::StartExecutionCallbackInfo& info,
                                                      bool* main_entry_started = nullptr);

// The process object of the script-runtime environment of `context` (its global `process`). Stops the
// process when there is none.
v8::Local<v8::Object> GetProcessObject(v8::Local<v8::Context> context);

// True once ScriptRuntimeIntegration::Initialize has completed in this process.
bool IsScriptRuntimeInitialized();

}  // namespace runtime
