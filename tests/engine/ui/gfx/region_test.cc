/*
 * Builds regions from unions and subtractions of rectangles and checks them by covered area and by
 * single points. A region is held as rectangles that do not overlap, so their areas can simply be
 * added. The second test turns a list of draggable records into such a region, where the order of
 * the records decides.
 */
#include "engine/ui/gfx/region.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ui/draggable_region.h"

namespace gfx {
namespace {

// Equals the number of covered pixels only while the rectangles are disjoint, so any overlap left
// by Union would show as a larger sum.
int64_t Area(const Region& region) {
  int64_t area = 0;
  for (const Rect& rect : region.rects()) area += int64_t{rect.width()} * rect.height();
  return area;
}

TEST(Region, UnionAndSubtractKeepDisjointRectangles) {
  Region region;
  region.Union(Rect(0, 0, 10, 10));
  region.Union(Rect(5, 5, 10, 10));
  EXPECT_EQ(Area(region), 100 + 100 - 25) << "overlapping pixels count once";
  region.Subtract(Rect(2, 2, 2, 2));
  EXPECT_EQ(Area(region), 175 - 4);
  EXPECT_FALSE(region.Contains(Point(3, 3)));
  EXPECT_TRUE(region.Contains(Point(14, 14)));
  EXPECT_FALSE(region.Contains(Point(15, 14)));
  EXPECT_EQ(region.Bounds(), Rect(0, 0, 15, 15));
  region.Subtract(Rect(-100, -100, 1000, 1000));
  EXPECT_TRUE(region.IsEmpty());
}

// Records apply in order, a true one adding its rectangle and a false one removing it. With the
// strip first, the cut at x 80 to 99 makes 90 undraggable; with the strip last, it covers the cut
// again. An empty list still gives a region, one that contains nothing.
TEST(DraggableRegions, LaterRecordsWin) {
  struct Case {
    std::vector<ui::DraggableRegion> records;
    Point point;
    bool drags;
  } const kCases[] = {
      {{{Rect(0, 0, 100, 30), true}}, {50, 10}, true},
      {{{Rect(0, 0, 100, 30), true}, {Rect(80, 0, 20, 30), false}}, {90, 10}, false},
      {{{Rect(0, 0, 100, 30), true}, {Rect(80, 0, 20, 30), false}}, {70, 10}, true},
      {{{Rect(80, 0, 20, 30), false}, {Rect(0, 0, 100, 30), true}}, {90, 10}, true},
      {{{Rect(0, 0, 100, 30), false}}, {50, 10}, false},
      {{}, {0, 0}, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ui::DraggableRegionsToRegion(c.records)->Contains(c.point), c.drags)
        << c.records.size() << " records, point " << c.point;
  }
}

}  // namespace
}  // namespace gfx
