#pragma once

// The edge or corner of a window that a resize drag moves.

namespace ui {

// The numbers are the toolkit's: the window procedure maps the system's sizing edges onto them.
enum class ResizeEdge : int {
  kBottom = 0,
  kBottomLeft = 1,
  kBottomRight = 2,
  kLeft = 3,
  kRight = 4,
  kTop = 5,
  kTopLeft = 6,
  kTopRight = 7,
};

}  // namespace ui
