#include "src/runtime/process_type.h"

#include "engine/base/process/command_line.h"

namespace runtime {

namespace {

constexpr char kProcessTypeSwitch[] = "type";
// The engine's names for its child processes.
constexpr char kRendererProcessType[] = "renderer";
constexpr char kUtilityProcessType[] = "utility";

}  // namespace

std::string GetProcessType() {
  // Tests and tools that never set up a command line still ask; they run as the main process would.
  if (!base::CommandLine::InitializedForCurrentProcess()) return std::string();
  return base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kProcessTypeSwitch);
}

bool IsBrowserProcess() {
  static const bool is_browser = GetProcessType().empty();
  return is_browser;
}

bool IsRendererProcess() {
  static const bool is_renderer = GetProcessType() == kRendererProcessType;
  return is_renderer;
}

bool IsUtilityProcess() {
  static const bool is_utility = GetProcessType() == kUtilityProcessType;
  return is_utility;
}

}  // namespace runtime
