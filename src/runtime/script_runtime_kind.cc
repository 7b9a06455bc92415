#include "src/runtime/script_runtime_kind.h"

#include <node.h>

#include <iterator>

#include "engine/base/logging.h"
#include "src/runtime/application_search_list.h"

namespace runtime {

namespace {

namespace process_flags = node::ProcessInitializationFlags;
namespace environment_flags = node::EnvironmentFlags;

// The engine and its platform belong to the process's ScriptEnvironment, never to the runtime. The
// ScriptEnvironment's isolate exists before the runtime's initialisation, and once an isolate exists the runtime's
// signal set-up can no longer install the engine's WebAssembly trap handler (it stops the process), so no kind
// lets the runtime touch signals; ScriptRuntimeIntegration::Initialize does the one part processes need (SIGPIPE
// ignored).
constexpr uint64_t kEmbedderOwnsEngine = process_flags::kNoInitializeV8 | process_flags::kNoInitializeNodeV8Platform |
                                         process_flags::kNoDefaultSignalHandling;
// Bit 13 is a later runtime version's "no C++-heap initialisation" for renderers, whose engine brings its own;
// Node 18 has no such flag and ignores the bit.
constexpr uint64_t kRendererOnlyInitialization = uint64_t{1} << 13;

constexpr uint64_t kEveryEnvironment =
    environment_flags::kDefaultFlags | environment_flags::kHideConsoleWindows | environment_flags::kNoGlobalSearchPaths;
// Pages have their own globals and their own inspector; module hooks are dispatched by the runtime. The main and
// utility processes keep the runtime's own module loader hooks: the public embedding interface offers no way to
// forward dynamic import() to them, so the runtime installs them itself.
constexpr uint64_t kPageEnvironment = kEveryEnvironment | environment_flags::kNoRegisterESMLoader |
                                      environment_flags::kNoBrowserGlobals | environment_flags::kNoCreateInspector;

constexpr ScriptRuntimeKindTraits::Isolate kProcessIsolate = {
    .flags = node::MESSAGE_LISTENER_WITH_ERROR_LEVEL | node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING,
    .keeps_microtask_policy = false,
    .listens_for_error_messages = false,
    .never_aborts_on_uncaught_exception = true,
};
// The page's engine keeps its own promise-rejection and stack-trace callbacks.
constexpr ScriptRuntimeKindTraits::Isolate kPageIsolate = {
    .flags = node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING | node::SHOULD_NOT_SET_PROMISE_REJECTION_CALLBACK |
             node::SHOULD_NOT_SET_PREPARE_STACK_TRACE_CALLBACK,
    .keeps_microtask_policy = true,
    .listens_for_error_messages = true,
    .never_aborts_on_uncaught_exception = true,
};

constexpr ScriptRuntimeKindTraits kKinds[] = {
    {
        .kind = ScriptRuntimeKind::kBrowser,
        .type_name = "browser",
        .process_initialization_flags = kEmbedderOwnsEngine | process_flags::kEnableStdioInheritance,
        .extra_runtime_argument = {},
        .environment_flags = kEveryEnvironment,
        .isolate = kProcessIsolate,
        .prepare_global = &SetApplicationSearchList,
        .has_end_start_loop_method = true,
        .runs_startup_loop = true,
        .has_private_loop = false,
    },
    {
        .kind = ScriptRuntimeKind::kRenderer,
        .type_name = "renderer",
        .process_initialization_flags =
            kEmbedderOwnsEngine | process_flags::kEnableStdioInheritance | kRendererOnlyInitialization,
        .extra_runtime_argument = kNoExperimentalFetchSwitch,
        .environment_flags = kPageEnvironment,
        .isolate = kPageIsolate,
        .prepare_global = nullptr,
        .has_end_start_loop_method = true,
        .runs_startup_loop = false,
        .has_private_loop = false,
    },
    {
        .kind = ScriptRuntimeKind::kUtility,
        .type_name = "utility",
        .process_initialization_flags = kEmbedderOwnsEngine,
        .extra_runtime_argument = {},
        .environment_flags = kEveryEnvironment,
        // A utility process leaves uncaught exceptions to the runtime's own handling.
        .isolate = {.flags = kProcessIsolate.flags,
                    .keeps_microtask_policy = false,
                    .listens_for_error_messages = false,
                    .never_aborts_on_uncaught_exception = false},
        .prepare_global = nullptr,
        .has_end_start_loop_method = false,
        .runs_startup_loop = false,
        .has_private_loop = false,
    },
    {
        .kind = ScriptRuntimeKind::kPrivateLoop,
        .type_name = "worker",
        .process_initialization_flags = kEmbedderOwnsEngine | process_flags::kEnableStdioInheritance,
        .extra_runtime_argument = kNoExperimentalFetchSwitch,
        .environment_flags = kPageEnvironment,
        .isolate = kPageIsolate,
        .prepare_global = nullptr,
        .has_end_start_loop_method = false,
        .runs_startup_loop = false,
        .has_private_loop = true,
    },
};

constexpr bool RowsFollowTheEnumeration() {
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnumeration(), "kKinds has one row per kind, in the order of their values");

}  // namespace

const ScriptRuntimeKindTraits* FindKindTraits(ScriptRuntimeKind kind) {
  const auto index = static_cast<size_t>(kind);
  if (index >= std::size(kKinds)) return nullptr;
  return &kKinds[index];
}

const ScriptRuntimeKindTraits& KindTraits(ScriptRuntimeKind kind) {
  const ScriptRuntimeKindTraits* traits = FindKindTraits(kind);
  CHECK(traits) << "no script-runtime kind " << static_cast<int32_t>(kind);
  return *traits;
}

}  // namespace runtime
