#pragma once

// How a flex layout may change a child's main-axis size away from its preferred size: it grows (in proportion
// to its grow weight) when there is room to spare and shrinks (in proportion to its shrink weight times its
// preferred size) when room is short, never below the child's minimum size nor above its maximum. A weight of
// 0 keeps the child at its preferred size in that direction.

namespace views {

struct FlexSpecification {
  int grow_weight = 1;
  int shrink_weight = 1;

  // Grows without limit and shrinks down to the minimum, both with weight 1.
  static FlexSpecification ScaleToMinimumUnbounded() { return {}; }

  friend bool operator==(const FlexSpecification&, const FlexSpecification&) = default;
};

}  // namespace views
