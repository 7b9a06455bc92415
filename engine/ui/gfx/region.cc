/*
 * Keeps a set of pixels as a list of disjoint, non-empty rectangles. Adding and subtracting both
 * rest on AppendDifference, which cuts one rectangle into the pieces that lie outside another.
 * Adding cuts the new rectangle by the stored ones, while subtracting cuts the stored ones by the
 * given rectangle.
 */
#include "engine/ui/gfx/region.h"

namespace gfx {
namespace {

// The parts of `rect` outside `hole`: up to four disjoint rectangles (above, below, left, right).
void AppendDifference(const Rect& rect, const Rect& hole, std::vector<Rect>& out) {
  if (!rect.Intersects(hole)) {
    out.push_back(rect);
    return;
  }
  const Rect overlap = IntersectRects(rect, hole);
  const auto append = [&out](int left, int top, int right, int bottom) {
    Rect part;
    part.SetByBounds(left, top, right, bottom);
    if (!part.IsEmpty()) out.push_back(part);
  };
  // The strips above and below take the full width; the left and right ones take only the
  // overlap's rows, so no corner is covered twice. Cutting a 4x4 hole at (2, 2) from a 10x10
  // rectangle at the origin leaves 20 + 40 + 8 + 16 = 84 pixels.
  append(rect.x(), rect.y(), rect.right(), overlap.y());
  append(rect.x(), overlap.bottom(), rect.right(), rect.bottom());
  append(rect.x(), overlap.y(), overlap.x(), overlap.bottom());
  append(overlap.right(), overlap.y(), rect.right(), overlap.bottom());
}

}  // namespace

Region::Region() = default;
Region::Region(const Region&) = default;
Region& Region::operator=(const Region&) = default;
Region::~Region() = default;

void Region::Union(const Rect& rect) {
  if (rect.IsEmpty()) return;
  // Only the new pixels are added, so the rectangles stay disjoint.
  std::vector<Rect> added{rect};
  for (const Rect& existing : rects_) {
    std::vector<Rect> remaining;
    for (const Rect& part : added) AppendDifference(part, existing, remaining);
    added = std::move(remaining);
  }
  rects_.insert(rects_.end(), added.begin(), added.end());
}

void Region::Subtract(const Rect& rect) {
  if (rect.IsEmpty()) return;
  std::vector<Rect> remaining;
  for (const Rect& existing : rects_) AppendDifference(existing, rect, remaining);
  // Pieces are collected in a separate list because rects_ is being iterated.
  rects_ = std::move(remaining);
}

bool Region::Contains(const Point& point) const {
  for (const Rect& rect : rects_) {
    if (rect.Contains(point)) return true;
  }
  return false;
}

Rect Region::Bounds() const {
  Rect bounds;
  for (const Rect& rect : rects_) bounds.Union(rect);
  return bounds;
}

}  // namespace gfx
