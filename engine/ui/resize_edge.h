#pragma once

// The edge or corner of a window that a resize drag moves.

namespace ui {

enum class ResizeEdge : int {
  kRight = 0,
  kBottom = 1,
  kTop = 2,
  kLeft = 3,
  kTopLeft = 4,
  kTopRight = 5,
  kBottomLeft = 6,
  kBottomRight = 7,
};

}  // namespace ui
