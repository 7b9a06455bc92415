#include "src/runtime/script_runtime_options.h"

#include <node.h>

#include <algorithm>
#include <array>

#include "engine/base/logging.h"
#include "engine/base/process/environment.h"

namespace runtime {

namespace {

// Inspector, debugging and profiling switches: they open ports or write files, so they reach the runtime only
// when the build lets them. Sorted bytewise for binary search.
constexpr std::array<std::string_view, 8> kExtraSwitches = {
    "--cpu-prof",    "--debug-port",       "--heap-prof",    "--inspect",
    "--inspect-brk", "--inspect-brk-node", "--inspect-port", "--inspect-publish-uid",
};

// Switches that only change how warnings and limits behave: always passed on.
constexpr std::array<std::string_view, 5> kPassedSwitches = {
    "--max-http-header-size", "--no-deprecation", "--throw-deprecation", "--trace-deprecation", "--trace-warnings",
};

// Options that would replace the runtime's own certificate and cryptography set-up: never honoured.
constexpr std::array<std::string_view, 6> kDeniedOptions = {
    "--enable-fips", "--force-fips", "--openssl-config", "--secure-heap", "--use-bundled-ca", "--use-openssl-ca",
};

// What a packaged application may still set: limits and diagnostics, nothing that loads code or changes
// security settings.
constexpr std::array<std::string_view, 6> kPackagedAllowedOptions = {
    "--max-http-header-size", "--max-old-space-size", "--no-deprecation",
    "--no-warnings",          "--trace-warnings",     "--unhandled-rejections",
};

static_assert(std::is_sorted(kExtraSwitches.begin(), kExtraSwitches.end()));
static_assert(std::is_sorted(kPassedSwitches.begin(), kPassedSwitches.end()));
static_assert(std::is_sorted(kDeniedOptions.begin(), kDeniedOptions.end()));
static_assert(std::is_sorted(kPackagedAllowedOptions.begin(), kPackagedAllowedOptions.end()));

template <size_t N>
bool Contains(const std::array<std::string_view, N>& table, std::string_view name) {
  return std::binary_search(table.begin(), table.end(), name);
}

// A switch's or option's name: the text before its first "=".
std::string_view NameOf(std::string_view argument) { return argument.substr(0, argument.find('=')); }

constexpr char kOptionVariablesOffWarning[] = "The script runtime's option variables are switched off";
constexpr char kDeniedOptionPrefix[] = "Removed option '";
constexpr char kDeniedOptionSuffix[] = "' from NODE_OPTIONS: refused.";
constexpr char kPackagedOptionText[] = "Only a fixed list of runtime options is honoured when";
constexpr char kPackagedOptionRemoved[] = " packaged. Removed from NODE_OPTIONS";

bool IsAsciiWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One option of the options value, as a range of the value itself.
struct OptionSpan {
  size_t begin;
  size_t end;
};

// The options between separators, each trimmed of white space; empty ones are dropped.
std::vector<OptionSpan> SplitIntoOptions(std::string_view value) {
  std::vector<OptionSpan> options;
  size_t start = 0;
  while (start <= value.size()) {
    size_t stop = value.find(kRuntimeOptionSeparator, start);
    if (stop == std::string_view::npos) stop = value.size();
    size_t begin = start;
    size_t end = stop;
    while (begin < end && IsAsciiWhitespace(value[begin])) ++begin;
    while (end > begin && IsAsciiWhitespace(value[end - 1])) --end;
    if (begin < end) options.push_back({begin, end});
    start = stop + 1;
  }
  return options;
}

}  // namespace

std::vector<std::string> BuildRuntimeArguments(ScriptRuntimeKind kind,
                                               const std::vector<std::string>& command_line_argv,
                                               bool extra_switches_fuse) {
  std::vector<std::string> arguments = {kRuntimeProductName};
  for (size_t i = 1; i < command_line_argv.size(); ++i) {
    const std::string& argument = command_line_argv[i];
    std::string_view name = NameOf(argument);
    bool keep;
    if (Contains(kExtraSwitches, name)) {
      keep = extra_switches_fuse;
    } else {
      keep = Contains(kPassedSwitches, name) || name == "--";
    }
    if (keep) arguments.push_back(argument);
  }
  std::string_view extra_argument = KindTraits(kind).extra_runtime_argument;
  if (!extra_argument.empty()) arguments.emplace_back(extra_argument);
  return arguments;
}

FilteredRuntimeOptions FilterRuntimeOptions(std::string_view value, bool is_packaged) {
  FilteredRuntimeOptions result;
  std::vector<OptionSpan> removed;
  for (const OptionSpan& option : SplitIntoOptions(value)) {
    std::string_view name = NameOf(value.substr(option.begin, option.end - option.begin));
    if (is_packaged && !Contains(kPackagedAllowedOptions, name)) {
      LOG(ERROR) << kPackagedOptionText << kPackagedOptionRemoved << ": " << name;
    } else if (Contains(kDeniedOptions, name)) {
      LOG(ERROR) << kDeniedOptionPrefix << name << kDeniedOptionSuffix;
    } else {
      continue;
    }
    removed.push_back(option);
    result.removed_names.emplace_back(name);
  }
  // Each option is cut out where it stands, so an equal text elsewhere in the value (a name that begins another
  // option, or an option's value) is never touched.
  result.value = std::string(value);
  for (auto option = removed.rbegin(); option != removed.rend(); ++option) {
    result.value.erase(option->begin, option->end - option->begin);
  }
  return result;
}

void SanitizeRuntimeOptionVariables(base::Environment* environment, bool option_variables_fuse, bool is_packaged) {
  if (!option_variables_fuse) {
    for (const char* variable : {kExtraCertificatesVariable, kRuntimeOptionsVariable}) {
      if (!environment->HasVar(variable)) continue;
      LOG(WARNING) << kOptionVariablesOffWarning << " (" << variable << ")";
      environment->UnSetVar(variable);
    }
    return;
  }
  std::string options;
  if (!environment->GetVar(kRuntimeOptionsVariable, &options)) return;
  environment->SetVar(kRuntimeOptionsVariable, FilterRuntimeOptions(options, is_packaged).value);
}

uint64_t ProcessInitializationFlagsFor(ScriptRuntimeKind kind, bool option_variables_fuse) {
  uint64_t result = KindTraits(kind).process_initialization_flags;
  if (!option_variables_fuse) result |= node::ProcessInitializationFlags::kDisableNodeOptionsEnv;
  return result;
}

uint64_t EnvironmentFlagsFor(ScriptRuntimeKind kind, bool extra_switches_fuse) {
  uint64_t result = KindTraits(kind).environment_flags;
  // Reserved for "no debug-signal handler" (a later runtime's flag): without the extra switches nothing may
  // start the inspector. The runtime of today ignores the bit.
  if (!extra_switches_fuse) result |= uint64_t{1} << 10;
  return result;
}

std::string_view EnvironmentTypeName(ScriptRuntimeKind kind) {
  const ScriptRuntimeKindTraits* traits = FindKindTraits(kind);
  return traits ? traits->type_name : std::string_view();
}

}  // namespace runtime
