#pragma once

// The order a laid-out tree is painted in, back to front, as a list: the stacking of CSS 2.1 kept to what
// layout builds (positioned boxes over the flow, sorted by z-index, negative ones under it; a box of opacity
// below 1 painted as one group), each step with the clip of the scrolling and clipping boxes around it. The
// painter walks it forwards, hit testing backwards.

#include <vector>

#include "engine/ui/gfx/rect_f.h"
#include "engine/ui/layout/box.h"

namespace layout {

struct PaintStep {
  enum class Kind {
    // The box's background and borders (an inline box's on each of its fragments).
    kDecorations,
    // The lines of a box that holds inline content.
    kLines,
    // A group painted at the box's opacity: what comes up to its kEndGroup.
    kBeginGroup,
    kEndGroup,
  };
  Kind kind;
  const Box* box;
  // Where the step may paint, in painted coordinates (the document moved by the scroll offsets around it).
  gfx::RectF clip;
  // How far the scrolling boxes around the step have moved it up and left.
  double scroll_x = 0;
  double scroll_y = 0;
};

std::vector<PaintStep> PaintOrder(const Box& root);

}  // namespace layout
