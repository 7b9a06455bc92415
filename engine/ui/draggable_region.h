#pragma once

// The areas of a page that drag its window: a list of rectangles, each draggable or not, in the order the page
// reported them.

#include <memory>
#include <vector>

#include "engine/ui/gfx/rect.h"
#include "engine/ui/gfx/region.h"

namespace ui {

struct DraggableRegion {
  gfx::Rect bounds;
  bool draggable = true;
};

// The pixels that drag the window: each record in order adds its rectangle when draggable and cuts it out when
// not, so later records win where rectangles overlap.
std::unique_ptr<gfx::Region> DraggableRegionsToRegion(const std::vector<DraggableRegion>& regions);

}  // namespace ui
