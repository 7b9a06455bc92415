// Block layout: widths from the containing block (or fitted to the content), heights from the children, the
// children stacked with their vertical margins collapsed, floats set side by side in rows.

#include <algorithm>
#include <cmath>

#include "engine/ui/layout/formatting.h"
#include "engine/ui/layout/layout_pass.h"

namespace layout {

namespace {

// Uses the resolved edges, so ResolveEdges() must have run on the box first.
double HorizontalExtras(const Box& box) {
  return box.border[kLeft] + box.border[kRight] + box.padding[kLeft] + box.padding[kRight];
}

double VerticalExtras(const Box& box) {
  return box.border[kTop] + box.border[kBottom] + box.padding[kTop] + box.padding[kBottom];
}

bool IsFlexContainer(const Box& box) {
  return box.style.display == Display::kFlex || box.style.display == Display::kInlineFlex;
}

// A box whose margins do not collapse with its children's: it starts a formatting context of its own.
bool StartsFormattingContext(const Box& box) {
  // The root counts, and so does every direct child of a flex container, whatever its own style
  // says.
  return !box.parent || box.style.overflow_x != Overflow::kVisible || box.style.overflow_y != Overflow::kVisible ||
         box.style.display == Display::kInlineBlock || IsFlexContainer(box) || box.style.float_ != Float::kNone ||
         box.IsOutOfFlow() || (box.parent && IsFlexContainer(*box.parent));
}

// Collapsing margins: the largest positive one plus the most negative one.
struct CollapsedMargin {
  // Kept apart until value() is asked for, because a sum could not be extended correctly: 20, 12
  // and -5 give 20 and -5, so 15.
  double positive = 0;
  double negative = 0;
  void Add(double margin) {
    positive = std::max(positive, margin);
    negative = std::min(negative, margin);
  }
  double value() const { return positive + negative; }
};

// Sizes are border-box sizes throughout the layout. A content-box width of 100 with 10 of padding
// on each side and no border becomes 120.
double ToBorderBoxWidth(const Box& box, double width) {
  return box.style.box_sizing == BoxSizing::kBorderBox ? width : width + HorizontalExtras(box);
}

double ToBorderBoxHeight(const Box& box, double height) {
  return box.style.box_sizing == BoxSizing::kBorderBox ? height : height + VerticalExtras(box);
}

// Lays the block-level children of `box` out in its content box; returns the content height and the margins
// that the box's own collapse with.
double LayOutBlockChildren(Box& box, double content_width, double content_height, BlockMargins& margins) {
  // A top border, top padding or a formatting context of its own keeps the first child's margin
  // inside the box.
  const bool collapse_top = box.border[kTop] == 0 && box.padding[kTop] == 0 && !StartsFormattingContext(box);
  // The bottom margin needs an auto height as well, since a set height separates the last child
  // from the box's lower edge.
  const bool collapse_bottom = box.border[kBottom] == 0 && box.padding[kBottom] == 0 && box.style.height.is_auto() &&
                               !StartsFormattingContext(box);
  const double left = box.border[kLeft] + box.padding[kLeft];
  const double top = box.border[kTop] + box.padding[kTop];
  double cursor = 0;
  // The margin below the last placed child, not yet turned into space because the next child's top
  // margin may still collapse with it.
  CollapsedMargin pending;
  bool first = true;
  CollapsedMargin own_top;
  own_top.Add(margins.top);
  // The row of floats being filled: its top, how far it reaches down, and the room left between its sides.
  bool in_float_row = false;
  double row_top = 0, row_bottom = 0, row_left = 0, row_right = 0;
  auto end_float_row = [&] {
    if (!in_float_row) return;
    cursor = std::max(cursor, row_bottom);
    in_float_row = false;
  };
  for (auto& child_pointer : box.children) {
    Box& child = *child_pointer;
    if (child.IsOutOfFlow()) {
      // An out-of-flow child only notes where it would have stood; cursor and pending margin stay
      // as they are for the next child.
      child.static_x = left;
      child.static_y = top + cursor + pending.value();
      continue;
    }
    Space space{content_width, content_height};
    if (child.style.float_ != Float::kNone) {
      space.shrink_to_fit = true;
      const BlockMargins child_margins = LayOutBlock(child, space);
      const double outer_width = child.margin[kLeft] + child.width + child.margin[kRight];
      const double outer_height = child_margins.top + child.height + child_margins.bottom;
      if (!in_float_row) {
        // The first float of a row spends the pending margin, so its own top margin adds to that
        // space instead of collapsing with it.
        cursor += pending.value();
        pending = {};
        in_float_row = true;
        row_top = row_bottom = cursor;
        row_left = 0;
        row_right = content_width;
      } else if (row_right - row_left < outer_width && row_right - row_left < content_width) {
        // The float starts a new row only when earlier ones have taken room; one wider than the
        // whole content box stays and overflows. In a width of 300, two floats of 120 leave 60, so
        // a third of 120 goes below the deepest of them.
        row_top = row_bottom;
        row_left = 0;
        row_right = content_width;
      }
      if (child.style.float_ == Float::kLeft) {
        child.x = left + row_left + child.margin[kLeft];
        row_left += outer_width;
      } else {
        // Room is taken from the right edge first, because x is measured from the float's left
        // side.
        row_right -= outer_width;
        child.x = left + row_right + child.margin[kLeft];
      }
      child.y = top + row_top + child_margins.top;
      row_bottom = std::max(row_bottom, row_top + outer_height);
      first = false;
      continue;
    }
    // In-flow blocks go below the whole float row, not beside it.
    end_float_row();
    const BlockMargins child_margins = LayOutBlock(child, space);
    child.x = left + child.margin[kLeft];
    const bool empty = child.height == 0 && !StartsFormattingContext(child);
    if (empty) {
      // Both margins of an empty child join the pending one, so the margins on either side of it
      // collapse through it.
      pending.Add(child_margins.top);
      pending.Add(child_margins.bottom);
      child.y = top + cursor;
      continue;
    }
    if (first && collapse_top) {
      // The first child's margin, with those of empty children before it, moves out into the box's
      // own top margin, and the child sits at the very top of the content.
      own_top.Add(child_margins.top);
      own_top.Add(pending.positive);
      own_top.Add(pending.negative);
      child.y = top;
    } else {
      // With 40 of height and a bottom margin of 20 above, a top margin of 30 raises pending to
      // 30, and this child starts at 70 below the content top.
      pending.Add(child_margins.top);
      child.y = top + cursor + pending.value();
    }
    cursor = child.y - top + child.height;
    pending = {};
    pending.Add(child_margins.bottom);
    first = false;
  }
  end_float_row();
  margins.top = own_top.value();
  // The last margin either leaves through the box's bottom margin or, when it cannot collapse,
  // counts as content height; it must not do both.
  if (collapse_bottom && !first) {
    pending.Add(margins.bottom);
    margins.bottom = pending.value();
  } else if (!first) {
    cursor += pending.value();
  }
  return cursor;
}

}  // namespace

// Percentages of all four sides, top and bottom too, resolve against the containing width, and
// against 0 when that is negative for unknown. Margins may end up negative, padding may not.
void ResolveEdges(Box& box, double containing_width) {
  const double base = std::max(0.0, containing_width);
  for (int side = 0; side < 4; ++side) {
    box.margin[side] = box.style.margin[side].Resolve(base);
    box.padding[side] = std::max(0.0, box.style.padding[side].Resolve(base));
    box.border[side] = box.style.border_style[side] == BorderStyle::kNone ? 0 : box.style.border_width[side];
  }
}

// The minimum is applied after the maximum and so wins: 500 with a maximum of 300 and a minimum of
// 400 gives 400. Percentage limits are skipped while the containing width is unknown (negative),
// and the result never falls below border plus padding.
double ClampBorderWidth(const Box& box, double width, double containing_width) {
  const Style& style = box.style;
  if (!style.max_width.is_auto() && (style.max_width.unit == Length::Unit::kPx || containing_width >= 0)) {
    width = std::min(width, ToBorderBoxWidth(box, style.max_width.Resolve(containing_width)));
  }
  if (style.min_width.unit == Length::Unit::kPx || containing_width >= 0) {
    width = std::max(width, ToBorderBoxWidth(box, style.min_width.Resolve(containing_width)));
  }
  return std::max(width, HorizontalExtras(box));
}

// Takes a border-box height; a percentage limit is ignored when the containing height is negative,
// as it is inside a box whose height follows its content.
double ClampBorderHeight(const Box& box, double height, double containing_height) {
  const Style& style = box.style;
  if (!style.max_height.is_auto() && (style.max_height.unit == Length::Unit::kPx || containing_height >= 0)) {
    height = std::min(height, ToBorderBoxHeight(box, style.max_height.Resolve(containing_height)));
  }
  if (style.min_height.unit == Length::Unit::kPx || containing_height >= 0) {
    height = std::max(height, ToBorderBoxHeight(box, style.min_height.Resolve(containing_height)));
  }
  return std::max(height, VerticalExtras(box));
}

// Answers -1 for an auto width, or a percentage of an unknown one; callers test for >= 0 and then
// find the width themselves.
double SpecifiedBorderWidth(const Box& box, double containing_width) {
  const Length& width = box.style.width;
  if (width.is_auto() || (width.unit == Length::Unit::kPercent && containing_width < 0)) return -1;
  return ClampBorderWidth(box, ToBorderBoxWidth(box, width.Resolve(containing_width)), containing_width);
}

double SpecifiedBorderHeight(const Box& box, double containing_height) {
  const Length& height = box.style.height;
  if (height.is_auto() || (height.unit == Length::Unit::kPercent && containing_height < 0)) return -1;
  return ClampBorderHeight(box, ToBorderBoxHeight(box, height.Resolve(containing_height)), containing_height);
}

// Resolves the edges, then the width, then lays out the content, and takes the height last because
// an auto height depends on the content. It sets the box's size but not its position: x and y are
// left to the caller, which needs the returned margins to place it.
BlockMargins LayOutBlock(Box& box, const Space& space) {
  LayoutPass& pass = LayoutPass::Current();
  Box::LayoutMemo& memo = box.memo;
  // Reused only within one pass and for the very same space; the box then still holds the sizes
  // from that layout.
  if (memo.pass == pass.number() && memo.width == space.width && memo.height == space.height &&
      memo.forced_width == space.forced_width && memo.forced_height == space.forced_height &&
      memo.shrink_to_fit == space.shrink_to_fit) {
    return {memo.margin_top, memo.margin_bottom};
  }
  ResolveEdges(box, space.width);
  BlockMargins margins{box.margin[kTop], box.margin[kBottom]};
  if (!pass.Spend()) {
    // Past the pass's budget: what is left keeps no room rather than taking the renderer down.
    box.width = box.height = 0;
    return margins;
  }
  const Style& style = box.style;
  double width = 0;
  // A forced width is taken as it is, past the box's own width and its limits.
  if (space.forced_width >= 0) {
    width = space.forced_width;
  } else if (double specified = SpecifiedBorderWidth(box, space.width); specified >= 0) {
    width = specified;
  } else {
    const double available = std::max(0.0, space.width - box.margin[kLeft] - box.margin[kRight]);
    if (space.shrink_to_fit) {
      // This runs in the middle of the box's layout and relies on the measurement putting back the
      // edges resolved above, which are still needed below.
      const IntrinsicWidths fit = IntrinsicWidthsOf(box);
      // With a minimum of 50 and a maximum of 200, 120 available gives 120, 30 gives 50 and 500
      // gives 200.
      width = std::min(std::max(fit.min, available), fit.max);
    } else {
      width = available;
    }
    width = ClampBorderWidth(box, width, space.width);
  }
  if (space.forced_width < 0 && !space.shrink_to_fit) {
    // What auto margins may share out. In a space of 500, a width of 300 with both margins auto
    // and resolved to 0 leaves 200, so 100 on each side. A box that fills the available width
    // leaves nothing.
    const double room = space.width - width - box.margin[kLeft] - box.margin[kRight];
    const bool left_auto = style.margin[kLeft].is_auto();
    const bool right_auto = style.margin[kRight].is_auto();
    if (room > 0 && left_auto && right_auto) {
      box.margin[kLeft] = box.margin[kRight] = room / 2;
    } else if (room > 0 && left_auto) {
      box.margin[kLeft] = room;
    }
  }
  box.width = width;
  const double content_width = std::max(0.0, width - HorizontalExtras(box));
  double fixed_height = space.forced_height;
  if (fixed_height < 0) fixed_height = SpecifiedBorderHeight(box, space.height);
  // The -1 marks a height not known yet, which makes percentage heights of block children behave
  // as auto.
  const double content_height = fixed_height >= 0 ? std::max(0.0, fixed_height - VerticalExtras(box)) : -1;

  double used_content_height = 0;
  if (IsFlexContainer(box)) {
    used_content_height = LayOutFlexItems(box, content_width, content_height);
  } else if (box.HoldsInlineContent()) {
    used_content_height = LayOutInlineContent(box, content_width);
  } else {
    // Only this branch can change the margins; flex and inline content leave the box's own as they
    // were.
    used_content_height = LayOutBlockChildren(box, content_width, content_height, margins);
  }
  box.height = fixed_height >= 0 ? fixed_height
                                 : ClampBorderHeight(box, used_content_height + VerticalExtras(box), space.height);

  // How far the content reaches, for scrolling.
  double reach_x = content_width + box.padding[kLeft] + box.padding[kRight];
  double reach_y = used_content_height + box.padding[kTop] + box.padding[kBottom];
  for (const auto& child : box.children) {
    if (child->IsInlineLevel()) continue;
    // Child positions count from the border edge but scrolling from the padding edge, hence the
    // subtraction: with a border of 2, a child at 12 that is 100 wide reaches 110.
    reach_x = std::max(reach_x, child->x - box.border[kLeft] + child->width + child->margin[kRight]);
    reach_y = std::max(reach_y, child->y - box.border[kTop] + child->height + child->margin[kBottom]);
  }
  box.scroll_width = reach_x;
  box.scroll_height = reach_y;

  // The values go in by position, so their order must follow the fields of the memo. The intrinsic
  // ones are carried over, or a measurement made in this pass would be lost.
  memo = {pass.number(),       space.width,         space.height,      space.forced_width,
          space.forced_height, space.shrink_to_fit, margins.top,       margins.bottom,
          memo.intrinsic_pass, memo.intrinsic_min,  memo.intrinsic_max};
  return margins;
}

// Reads the style rather than the resolved margins, and counts pixel margins only; percentage and
// auto margins add nothing to a measurement.
double MeasuredHorizontalMargins(const Box& box) {
  double margins = 0;
  for (Side side : {kLeft, kRight}) {
    if (box.style.margin[side].unit == Length::Unit::kPx) margins += box.style.margin[side].value;
  }
  return margins;
}

IntrinsicWidths ContentIntrinsicWidths(Box& box) {
  IntrinsicWidths widths;
  if (IsFlexContainer(box)) {
    widths = FlexIntrinsicWidths(box);
  } else if (box.HoldsInlineContent()) {
    widths = InlineIntrinsicWidths(box);
  } else {
    double float_row = 0;
    for (auto& child : box.children) {
      if (child->IsOutOfFlow()) continue;
      const IntrinsicWidths child_widths = IntrinsicWidthsOf(*child);
      const double margins = MeasuredHorizontalMargins(*child);
      // Each float counts alone for the minimum, since in a narrow box each can have a row to
      // itself.
      widths.min = std::max(widths.min, child_widths.min + margins);
      if (child->style.float_ != Float::kNone) {
        // Neighbouring floats add up for the maximum: floats of 100 and 80 followed by a block of
        // 150 give 180. An in-flow child ends the run.
        float_row += child_widths.max + margins;
        widths.max = std::max(widths.max, float_row);
      } else {
        float_row = 0;
        widths.max = std::max(widths.max, child_widths.max + margins);
      }
    }
  }
  widths.min += HorizontalExtras(box);
  widths.max += HorizontalExtras(box);
  return widths;
}

IntrinsicWidths IntrinsicWidthsOf(Box& box) {
  LayoutPass& pass = LayoutPass::Current();
  // The pass number is enough as a key, because a measurement does not depend on the space
  // offered.
  if (box.memo.intrinsic_pass == pass.number()) return {box.memo.intrinsic_min, box.memo.intrinsic_max};
  // Measuring resolves percentages against nothing; the box keeps the edges its layout gave it.
  const auto margin = box.margin, border = box.border, padding = box.padding;
  ResolveEdges(box, -1);
  IntrinsicWidths widths;
  // A usable specified width settles both values without visiting the content or spending budget.
  if (double specified = SpecifiedBorderWidth(box, -1); specified >= 0) {
    widths = {specified, specified};
  } else if (pass.Spend()) {
    widths = ContentIntrinsicWidths(box);
    widths.min = ClampBorderWidth(box, widths.min, -1);
    // Raised to the minimum first, so that the maximum does not come out below it.
    widths.max = ClampBorderWidth(box, std::max(widths.max, widths.min), -1);
  }
  box.memo.intrinsic_pass = pass.number();
  box.memo.intrinsic_min = widths.min;
  box.memo.intrinsic_max = widths.max;
  box.margin = margin;
  box.border = border;
  box.padding = padding;
  return widths;
}

}  // namespace layout
