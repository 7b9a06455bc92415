#pragma once

// A frame's name across the main process: the renderer process it lives in and its routing id there.

#include <compare>

namespace content {

struct GlobalRenderFrameHostId {
  int child_id = 0;
  int frame_routing_id = 0;
  auto operator<=>(const GlobalRenderFrameHostId&) const = default;
};

}  // namespace content
