#pragma once

// Lays a box tree (box.h) out for a viewport and answers where things went.
//
//   layout::LayOut(*root, 800, 600);
//   const layout::Box* hit = layout::HitTest(*root, 20, 30);
//
// After LayOut every box has its geometry in document coordinates (the page unscrolled, CSS pixels): blocks
// their border boxes, inline boxes and text their line fragments. Laying a tree out again after a change
// starts from scratch but for the text layouts a cache keeps; what the boxes remember is only within one call.

#include "engine/ui/layout/box.h"
#include "engine/ui/layout/text_layout_cache.h"

namespace layout {

// `viewport_width` x `viewport_height` is the initial containing block (and where fixed boxes stand). A tree
// laid out again and again (a frame's) keeps its text's layouts in `text_layouts` between the calls.
void LayOut(Box& root, double viewport_width, double viewport_height, TextLayoutCache* text_layouts = nullptr);

// How tall the laid-out document is: its root's margin box and every box that reaches further down.
double DocumentHeight(const Box& root);

// The box drawn topmost at the point (document coordinates), text boxes standing for their parent element;
// null where only the canvas is.
const Box* HitTest(const Box& root, double x, double y);

}  // namespace layout
