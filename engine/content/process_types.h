#pragma once

// The engine's process types: the value of the "type" switch with which the main process starts its
// children. The main process itself has no "type" switch.

namespace content {

inline constexpr char kProcessTypeSwitch[] = "type";

inline constexpr char kRendererProcess[] = "renderer";
inline constexpr char kUtilityProcess[] = "utility";
inline constexpr char kGpuProcess[] = "gpu-process";
inline constexpr char kPpapiPluginProcess[] = "ppapi";
inline constexpr char kZygoteProcess[] = "zygote";

}  // namespace content
