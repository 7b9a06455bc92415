#pragma once

// The process-type switch and its values: every process of the runtime runs the same executable, and the switch
// "--type=<type>" tells a child which one it is. The main process has none. The switch and the types of the
// engine's children are the engine's own (engine/content/common/process_types.h); the runtime adds the types of
// the children it starts itself.

#include "engine/content/common/process_types.h"

namespace runtime {

inline constexpr const auto& kProcessTypeSwitch = content::kProcessTypeSwitch;

// The engine's children.
inline constexpr const auto& kRendererProcessType = content::kRendererProcess;
inline constexpr const auto& kUtilityProcessType = content::kUtilityProcess;
inline constexpr const auto& kGpuProcessType = content::kGpuProcess;
inline constexpr const auto& kPpapiPluginProcessType = content::kPpapiPluginProcess;
inline constexpr const auto& kZygoteProcessType = content::kZygoteProcess;

// The runtime's own children: the helper that restarts the application, and the crash reporter's handler.
inline constexpr char kRelauncherProcessType[] = "relauncher";
inline constexpr char kCrashHandlerProcessType[] = "crash-handler";

}  // namespace runtime
