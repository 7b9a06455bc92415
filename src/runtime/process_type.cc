#include "src/runtime/process_type.h"

#include "engine/base/process/command_line.h"
#include "src/runtime/process_type_switch.h"

namespace runtime {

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
