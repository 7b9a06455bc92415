#pragma once

// What ending a find-in-page does with the current match.

#include <cstdint>

namespace content {

enum class StopFindAction : int32_t { kClearSelection = 0, kKeepSelection = 1, kActivateSelection = 2 };

}  // namespace content
