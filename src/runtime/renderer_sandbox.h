#pragma once

#include "engine/base/process/command_line.h"

namespace runtime {

// Whether a renderer started with `command_line` runs in its sandbox: always with the sandbox-enabling
// switch (content::kEnableSandboxSwitch), else unless the sandbox-disabling one (content::kNoSandboxSwitch)
// is given. It chooses the renderer's client.
bool IsRendererSandboxed(const base::CommandLine& command_line);

}  // namespace runtime
