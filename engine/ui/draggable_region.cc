#include "engine/ui/draggable_region.h"

namespace ui {

std::unique_ptr<gfx::Region> DraggableRegionsToRegion(const std::vector<DraggableRegion>& regions) {
  auto region = std::make_unique<gfx::Region>();
  for (const DraggableRegion& record : regions) {
    // Left x, top y, right x + width, bottom y + height: Rect keeps the far edges within 32 bits.
    if (record.draggable) {
      region->Union(record.bounds);
    } else {
      region->Subtract(record.bounds);
    }
  }
  return region;
}

}  // namespace ui
