#pragma once

// What the embedded script runtime is started with in each kind of process: its own argument list, the
// initialisation and environment flags, and the clean-up of the option variables it reads from the
// environment. Everything here is a pure function of its inputs, so the choices can be checked without
// starting the runtime; ScriptRuntimeIntegration feeds them the process's command line, environment and fuses.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/runtime/script_runtime_kind.h"

namespace base {
class Environment;
}

namespace runtime {

// The script runtime's name for itself: the first element of its argument list.
inline constexpr char kRuntimeProductName[] = "kestrane";

// The option variables the script runtime reads: extra certificates, and extra command-line options.
inline constexpr char kExtraCertificatesVariable[] = "NODE_EXTRA_CA_CERTS";
inline constexpr char kRuntimeOptionsVariable[] = "NODE_OPTIONS";
// What separates the options in kRuntimeOptionsVariable's value.
inline constexpr char kRuntimeOptionSeparator = ' ';
// Set, the main process's error-mode clean-up also runs in other processes (no effect off Windows).
inline constexpr char kDefaultErrorModeVariable[] = "KESTRANE_DEFAULT_ERROR_MODE";

// The runtime's argument list for `kind`: the product name, then those arguments of `command_line_argv`
// (program first, which is never passed on) whose name (the text before the first "=") is a known inspector
// or debugging switch (only with `extra_switches_fuse`), a known always-passed switch, or exactly "--";
// kept arguments keep their values and their order. The list ends with the kind's extra argument, if it has one
// (renderers and private-loop environments: "--no-experimental-fetch").
std::vector<std::string> BuildRuntimeArguments(ScriptRuntimeKind kind,
                                               const std::vector<std::string>& command_line_argv,
                                               bool extra_switches_fuse);

// The result of filtering the runtime options variable.
struct FilteredRuntimeOptions {
  std::string value;                       // what the variable is set to afterwards
  std::vector<std::string> removed_names;  // the option names taken out, in the value's order
};

// Takes out of `value` (options separated by spaces) every option a denied name, and in a packaged
// application every option whose name is not allowed there; each removal is logged as an error. Exactly the
// removed option's characters go: the other options and the separators between them stay as they were,
// also when a removed name occurs earlier inside another option.
FilteredRuntimeOptions FilterRuntimeOptions(std::string_view value, bool is_packaged);

// Applies the option-variable rules to the process environment before the runtime reads it: without
// `option_variables_fuse` both variables are removed (with a warning); with it, the options variable is
// filtered by FilterRuntimeOptions and written back, even when nothing was removed.
void SanitizeRuntimeOptionVariables(base::Environment* environment, bool option_variables_fuse, bool is_packaged);

// The flags of the runtime's process-wide initialisation for `kind` (node::ProcessInitializationFlags bits),
// for an initialisation that follows the creation of the process isolate.
uint64_t ProcessInitializationFlagsFor(ScriptRuntimeKind kind, bool option_variables_fuse);

// The flags of an environment of `kind` (node::EnvironmentFlags bits).
uint64_t EnvironmentFlagsFor(ScriptRuntimeKind kind, bool extra_switches_fuse);

// The environment type name of `kind`: "browser", "renderer", "utility" or "worker"; empty for a value outside
// the enumeration.
std::string_view EnvironmentTypeName(ScriptRuntimeKind kind);

}  // namespace runtime
