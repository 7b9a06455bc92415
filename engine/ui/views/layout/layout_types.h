#pragma once

// The words of a layout's configuration. Their numbers are part of the interface: scripts name them by word,
// and the words map to these values.

namespace views {

enum class LayoutOrientation : int { kHorizontal = 0, kVertical = 1 };

enum class LayoutAlignment : int { kStart = 0, kCenter = 1, kEnd = 2, kStretch = 3, kBaseline = 4 };

// The order in which children receive the whole pixels left over when flexible room is shared out.
enum class FlexAllocationOrder : int { kNormal = 0, kReverse = 1 };

}  // namespace views
