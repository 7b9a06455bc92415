#pragma once

// The kinds of process that host the script runtime, and what sets each kind apart, in one table
// (script_runtime_kind.cc): a row per kind, read by the runtime's options (script_runtime_options.h) and by
// ScriptRuntimeIntegration. A kind's own start-up steps live in files of their own, which its row points at
// (the main process's application search list: application_search_list.h).

#include <v8.h>

#include <cstdint>
#include <string_view>

namespace runtime {

// The values are fixed: they index the table.
enum class ScriptRuntimeKind : int32_t {
  kBrowser = 0,      // the main process
  kRenderer = 1,     // a renderer with the script runtime in its pages
  kUtility = 2,      // a utility process
  kPrivateLoop = 3,  // an environment on an event loop of its own (a worker-like environment)
};

// The runtime's argument of renderers and private-loop environments: pages bring their own fetch.
inline constexpr char kNoExperimentalFetchSwitch[] = "--no-experimental-fetch";

// The build fuses the script-runtime set-up reads; the build's own unless a test sets others.
struct ScriptRuntimeFuses {
  bool script_runtime_option_variables;
  bool extra_script_runtime_switches;
  bool archive_only_application;
};

struct ScriptRuntimeKindTraits {
  ScriptRuntimeKind kind;
  // process.type, and the middle of the init script's id.
  std::string_view type_name;

  // The runtime's process-wide initialisation (node::ProcessInitializationFlags bits), before the fuses' bits.
  uint64_t process_initialization_flags;
  // The runtime's argument appended after the command line's, or empty.
  std::string_view extra_runtime_argument;
  // The environment (node::EnvironmentFlags bits), before the fuses' bits.
  uint64_t environment_flags;

  // The isolate settings (node::IsolateSettings).
  struct Isolate {
    uint64_t flags;  // node::IsolateSettingsFlags bits
    // The isolate's own microtask policy stays (a page's engine runs the microtasks); otherwise explicit.
    bool keeps_microtask_policy;
    // Errors of the engine's messages end the environment's asynchronous contexts (runtime::OnScriptErrorMessage).
    bool listens_for_error_messages;
    // An uncaught exception is reported, never an abort of the whole process.
    bool never_aborts_on_uncaught_exception;
  } isolate;

  // Sets up the context's global object before the environment is created; null when the kind has nothing to set.
  void (*prepare_global)(v8::Local<v8::Context> context, const ScriptRuntimeFuses& fuses);
  // The process object has _endStartLoop().
  bool has_end_start_loop_method;
  // The event loop runs in blocking turns until the start-up ends, before polling starts.
  bool runs_startup_loop;
  // The environment runs on an event loop of its own rather than the script runtime's default loop.
  bool has_private_loop;
};

// The row of `kind`; null for a value outside the enumeration.
const ScriptRuntimeKindTraits* FindKindTraits(ScriptRuntimeKind kind);

// The row of `kind`, which must be one of the enumeration.
const ScriptRuntimeKindTraits& KindTraits(ScriptRuntimeKind kind);

}  // namespace runtime
