/*
 * Maps process codes to a display name and to a switch value; the views returned point at static
 * strings, so callers may keep them.
 */
#include "engine/content/common/process_types.h"

namespace content {

std::string_view GetProcessTypeNameInEnglish(int type) {
  switch (type) {
    case PROCESS_TYPE_BROWSER:
      return "Browser";
    case PROCESS_TYPE_RENDERER:
      return "Tab";
    case PROCESS_TYPE_UTILITY:
      return "Utility";
    case PROCESS_TYPE_ZYGOTE:
      return "Zygote";
    case PROCESS_TYPE_GPU:
      return "GPU";
    case PROCESS_TYPE_PPAPI_PLUGIN:
      return "Pepper Plugin";
    default:
      return "Unknown";
  }
}

// PROCESS_TYPE_BROWSER has no case here and takes the default: 2 gives an empty view, 3 gives
// "renderer".
std::string_view GetProcessTypeSwitchValue(int type) {
  switch (type) {
    case PROCESS_TYPE_RENDERER:
      return kRendererProcess;
    case PROCESS_TYPE_UTILITY:
      return kUtilityProcess;
    case PROCESS_TYPE_ZYGOTE:
      return kZygoteProcess;
    case PROCESS_TYPE_GPU:
      return kGpuProcess;
    case PROCESS_TYPE_PPAPI_PLUGIN:
      return kPpapiPluginProcess;
    default:
      return {};
  }
}

}  // namespace content
