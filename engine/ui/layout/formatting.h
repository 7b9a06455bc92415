#pragma once

// What the formatting contexts (blocks, lines, flex) call of one another while a tree is laid out. Positions
// set here are relative: a box's x and y from its parent's border box, or, for inline-level boxes, from the
// border box of the block whose lines hold them; layout.cc turns them into document coordinates at the end.

#include "engine/ui/layout/box.h"

namespace layout {

// What a box is laid out into.
struct Space {
  // The containing block's content width, and its height when that is definite (else negative).
  double width = 0;
  double height = -1;
  // Border-box sizes imposed from outside (flex items, stretched items); negative: not imposed.
  double forced_width = -1;
  double forced_height = -1;
  // Auto widths fit the content (floats, inline blocks, out-of-flow boxes) instead of filling the width.
  bool shrink_to_fit = false;
};

// A block-level (or atomic inline) box laid out: its size and its children's places. The margins it returns
// are its own after collapsing with its first and last child where they meet.
struct BlockMargins {
  double top = 0;
  double bottom = 0;
};
BlockMargins LayOutBlock(Box& box, const Space& space);

// Uses the box's style for its margins, borders and paddings against the containing block's width.
void ResolveEdges(Box& box, double containing_width);

// The narrowest and widest border-box widths the box's content fits in (min-content, max-content), margins
// excluded.
struct IntrinsicWidths {
  double min = 0;
  double max = 0;
};
IntrinsicWidths IntrinsicWidthsOf(Box& box);
// The same for the box's content alone, whatever width the box itself asks for (with its own padding and
// borders): what a flex item's automatic minimum size counts from. The box's edges must be resolved.
IntrinsicWidths ContentIntrinsicWidths(Box& box);
// The box's left and right margins as measuring counts them: lengths in pixels, percentages and auto as 0.
double MeasuredHorizontalMargins(const Box& box);

// Lines: lays the inline children of `box` out `width` wide; returns the height of the lines.
double LayOutInlineContent(Box& box, double width);
IntrinsicWidths InlineIntrinsicWidths(Box& box);

// Flex: places the items of `box` in its content box `width` wide (and `height` high when definite, else
// negative); returns the content height.
double LayOutFlexItems(Box& box, double width, double height);
IntrinsicWidths FlexIntrinsicWidths(Box& box);

// The box's border-box width or height from its style, clamped by its min and max; negative for auto.
double SpecifiedBorderWidth(const Box& box, double containing_width);
double SpecifiedBorderHeight(const Box& box, double containing_height);
double ClampBorderWidth(const Box& box, double width, double containing_width);
double ClampBorderHeight(const Box& box, double height, double containing_height);

}  // namespace layout
