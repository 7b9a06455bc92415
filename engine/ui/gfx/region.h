#pragma once

// A set of pixels: a union of rectangles, kept as disjoint rectangles. Adding and subtracting work pixel by
// pixel, so the order of the operations decides what overlapping rectangles leave.

#include <vector>

#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"

namespace gfx {

class Region {
 public:
  Region();
  Region(const Region&);
  Region& operator=(const Region&);
  ~Region();

  void Union(const Rect& rect);
  void Subtract(const Rect& rect);
  bool Contains(const Point& point) const;
  bool IsEmpty() const { return rects_.empty(); }
  // Disjoint rectangles covering exactly the region's pixels, in no particular order.
  const std::vector<Rect>& rects() const { return rects_; }
  // The smallest rectangle that holds the region.
  Rect Bounds() const;

 private:
  std::vector<Rect> rects_;
};

}  // namespace gfx
