/*
 * Turns the sandbox switch's decimal text into a SandboxKind by parsing and casting it: "7"
 * becomes kService, "16" kElevated.
 */
#include "engine/content/common/sandbox_kind.h"

#include <string>

#include "engine/base/strings/string_number_conversions.h"

namespace content {

SandboxKind GetSandboxKind(const base::CommandLine& command_line) {
  int value = 0;
  if (!base::StringToInt(command_line.GetSwitchValueASCII(kServiceSandboxTypeSwitch), &value)) {
    return SandboxKind::kNone;
  }
  return static_cast<SandboxKind>(value);
}

}  // namespace content
