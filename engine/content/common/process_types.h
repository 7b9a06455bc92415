#pragma once

// The engine's process types: the value of the "type" switch with which the main process starts its
// children (the main process itself has no "type" switch), and the numeric codes that observers of child
// processes and the per-process records carry.

#include <string_view>

namespace content {

inline constexpr char kProcessTypeSwitch[] = "type";

inline constexpr char kRendererProcess[] = "renderer";
inline constexpr char kUtilityProcess[] = "utility";
inline constexpr char kGpuProcess[] = "gpu-process";
inline constexpr char kPpapiPluginProcess[] = "ppapi";
inline constexpr char kZygoteProcess[] = "zygote";

// The numbering is fixed: records keep the codes, and scripts see them through their English names.
enum ProcessType : int {
  PROCESS_TYPE_UNKNOWN = 1,
  PROCESS_TYPE_BROWSER = 2,
  PROCESS_TYPE_RENDERER = 3,
  PROCESS_TYPE_UTILITY = 4,
  PROCESS_TYPE_ZYGOTE = 5,
  PROCESS_TYPE_GPU = 6,
  PROCESS_TYPE_PPAPI_PLUGIN = 7,
};

// What users are shown for a process of `type` ("Browser", "Tab", "Utility", ...); "Unknown" for a code
// outside the enumeration.
std::string_view GetProcessTypeNameInEnglish(int type);

// The "type" switch value of a child of `type`; empty for the main process and for codes that name no child.
std::string_view GetProcessTypeSwitchValue(int type);

}  // namespace content
