#pragma once

// The sandbox a service child runs in, and the switches that name it and the service on the child's command
// line (the launcher writes them, the child reads them back).
//
//   content::SandboxKind kind = content::GetSandboxKind(*base::CommandLine::ForCurrentProcess());
//   if (kind == content::SandboxKind::kElevated) return;   // nothing is offered to the main process

#include <cstdint>

#include "engine/base/process/command_line.h"

namespace content {

inline constexpr char kServiceNameSwitch[] = "service-name";
inline constexpr char kServiceSandboxTypeSwitch[] = "service-sandbox-type";

// The values are the switch's text.
enum class SandboxKind : int32_t { kNone = 0, kService = 7, kElevated = 16 };

// The kind named by the service sandbox switch; kNone when the switch is missing or is no number.
SandboxKind GetSandboxKind(const base::CommandLine& command_line);

}  // namespace content
