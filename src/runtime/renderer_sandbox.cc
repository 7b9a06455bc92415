/*
 * Goes by the mere presence of two switches, so a value given to either changes nothing.
 */
#include "src/runtime/renderer_sandbox.h"

#include "engine/content/common/content_switches.h"

namespace runtime {

bool IsRendererSandboxed(const base::CommandLine& command_line) {
  return command_line.HasSwitch(content::kEnableSandboxSwitch) || !command_line.HasSwitch(content::kNoSandboxSwitch);
}

}  // namespace runtime
