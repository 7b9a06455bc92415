// Flex layout of a page's boxes (Flexbox Level 1): items sized from their flex basis, lines broken when the
// container wraps, free space shared by grow or shrink factors with items frozen at their min and max until
// none violates them, then justify-content, auto margins and align-items / align-self. The toolkit's views
// have a flex layout of their own (views/layout): that one places whole-pixel views on one line, this one
// fractional boxes on several, with content sizes measured from text; the freezing loop is the same text's.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/layout/formatting.h"

namespace layout {

namespace {

bool IsRow(const Style& style) {
  return style.flex_direction == FlexDirection::kRow || style.flex_direction == FlexDirection::kRowReverse;
}

bool IsReverse(const Style& style) {
  return style.flex_direction == FlexDirection::kRowReverse || style.flex_direction == FlexDirection::kColumnReverse;
}

// One in-flow child during a single LayOutFlexItems call. Main-axis sizes are border-box sizes
// with margins held apart: base is the starting size, hypothetical is base held within min and
// max, and target is the size after free space has been shared.
struct Item {
  Box* box;
  double base = 0;
  double hypothetical = 0;
  double min = 0;
  double max = 0;
  double target = 0;
  bool frozen = false;
  // Margins on the main axis, before and after.
  double margin_before = 0;
  double margin_after = 0;
  // The border-box size across the main axis, without margins.
  double cross = 0;
  Align align = Align::kStretch;
  // A column item laid out once to measure its height: placed at that height, it need not be laid out again.
  bool measured = false;

  double OuterHypothetical() const { return margin_before + hypothetical + margin_after; }
  double OuterTarget() const { return margin_before + target + margin_after; }
};

// Brings a length to border-box terms, in which all item sizes are compared. A content-box length
// of 100 with padding of 10 and a border of 1 on both sides becomes 122. The box's edges must have
// been resolved before.
double BorderBoxFromLength(const Box& box, const Length& length, double base, bool row) {
  const double value = length.Resolve(base);
  if (box.style.box_sizing == BoxSizing::kBorderBox) return value;
  return row ? value + box.border[kLeft] + box.border[kRight] + box.padding[kLeft] + box.padding[kRight]
             : value + box.border[kTop] + box.border[kBottom] + box.padding[kTop] + box.padding[kBottom];
}

// Shares a line's free space among its items (the "resolve flexible lengths" steps).
void ResolveFlexibleLengths(std::vector<Item*>& line, double main_size, double gaps) {
  double used = gaps;
  for (Item* item : line) used += item->OuterHypothetical();
  // Growing or shrinking is decided once, from the hypothetical sizes, and holds for all rounds.
  const bool grow = main_size - used > 0;
  for (Item* item : line) {
    const double factor = grow ? item->box->style.flex_grow : item->box->style.flex_shrink;
    // An item that cannot flex is frozen from the start, as is one whose limits already moved it
    // against the line's direction: when growing, a base above its maximum; when shrinking, a base
    // below its minimum.
    item->frozen =
        factor == 0 || (grow && item->base > item->hypothetical) || (!grow && item->base < item->hypothetical);
    item->target = item->frozen ? item->hypothetical : item->base;
  }
  auto free_space = [&] {
    double space = main_size - gaps;
    for (Item* item : line) {
      // Unfrozen items count at their base and not at the last round's target, so each round
      // shares the space afresh.
      space -= item->margin_before + item->margin_after + (item->frozen ? item->target : item->base);
    }
    return space;
  };
  const double initial_free = free_space();
  // Each round is meant to freeze at least one item, and the bound ends the loop in any case. Take
  // 300 for three items of base 0 and grow 1, one with a maximum of 50: the first round offers 100
  // each, the limited item is cut to 50 and frozen, and the second round gives the other two 125
  // each.
  for (size_t round = 0; round <= line.size(); ++round) {
    double factors = 0, scaled_shrink = 0;
    bool any_unfrozen = false;
    for (Item* item : line) {
      if (item->frozen) continue;
      any_unfrozen = true;
      factors += grow ? item->box->style.flex_grow : item->box->style.flex_shrink;
      scaled_shrink += item->box->style.flex_shrink * item->base;
    }
    if (!any_unfrozen) break;
    double remaining = free_space();
    // Factors adding up to less than 1 take only that part of the space: with 200 free and a sum
    // of 0.5, only 100 is handed out.
    if (factors < 1 && std::abs(initial_free * factors) < std::abs(remaining)) remaining = initial_free * factors;
    double violation = 0;
    for (Item* item : line) {
      if (item->frozen) continue;
      double target = item->base;
      if (grow && factors > 0) {
        target += remaining * item->box->style.flex_grow / factors;
      } else if (!grow && scaled_shrink > 0) {
        // Shrinking is weighted by base size, so small items do not vanish first. Bases of 300 and
        // 100 with equal factors in a line of 300 lose 75 and 25.
        target += remaining * item->box->style.flex_shrink * item->base / scaled_shrink;
      }
      // The upper bound is raised to min where the limits conflict, so the minimum wins and
      // std::clamp gets an ordered range.
      const double clamped = std::clamp(target, item->min, std::max(item->min, item->max));
      violation += clamped - target;
      item->target = clamped;
    }
    for (Item* item : line) {
      if (item->frozen) continue;
      const bool at_min = item->target <= item->min;
      const bool at_max = item->target >= item->max;
      // The sign of the summed corrections picks whom to freeze. If minimums added more than
      // maximums took away, the items at their minimum are settled, otherwise those at their
      // maximum; a sum of zero settles everyone.
      if (violation == 0 || (violation > 0 && at_min) || (violation < 0 && at_max)) item->frozen = true;
    }
  }
}

}  // namespace

// Sizes and places the in-flow children in a content area of the given width and height, where a
// negative height means not yet known. Positions are written relative to the container's border
// box. The result is the content height: the stacked lines for a row; for a column the given
// height or, failing that, the longest line.
double LayOutFlexItems(Box& box, double width, double height) {
  const Style& style = box.style;
  const bool row = IsRow(style);
  const double main_gap = row ? style.column_gap : style.row_gap;
  const double cross_gap = row ? style.row_gap : style.column_gap;
  const double main_size = row ? width : height;
  const double left = box.border[kLeft] + box.padding[kLeft];
  const double top = box.border[kTop] + box.padding[kTop];

  std::vector<Item> items;
  for (auto& child : box.children) {
    // Out-of-flow children take no part in the lines; they only record the content area's corner
    // as their static position.
    if (child->IsOutOfFlow()) {
      child->static_x = left;
      child->static_y = top;
      continue;
    }
    Item item{child.get()};
    Box& b = *child;
    // Must come first: the margins read next and the border-box conversions below depend on the
    // resolved edges.
    ResolveEdges(b, width);
    item.margin_before = row ? b.margin[kLeft] : b.margin[kTop];
    item.margin_after = row ? b.margin[kRight] : b.margin[kBottom];
    item.align = b.style.align_self == Align::kAuto ? style.align_items : b.style.align_self;
    const Length& basis = b.style.flex_basis;
    const double specified_main = row ? SpecifiedBorderWidth(b, width) : SpecifiedBorderHeight(b, height);
    double content_min = 0;
    // The base size comes from the flex basis, else the specified main size, else the content. A
    // basis that is not in pixels needs a known main size and is passed over without one.
    if (!basis.is_auto() && (basis.unit == Length::Unit::kPx || main_size >= 0)) {
      item.base = BorderBoxFromLength(b, basis, main_size, row);
    } else if (specified_main >= 0) {
      item.base = specified_main;
    } else if (row) {
      item.base = IntrinsicWidthsOf(b).max;
    } else {
      // A column item's content height depends on its width, so it is laid out here with the
      // height left open: at the full width less margins if it will stretch, else shrunk to fit.
      Space space{width, -1};
      const bool stretch = item.align == Align::kStretch && b.style.width.is_auto();
      if (stretch) {
        space.forced_width = std::max(0.0, width - b.margin[kLeft] - b.margin[kRight]);
      } else {
        space.shrink_to_fit = true;
      }
      LayOutBlock(b, space);
      item.base = b.height;
      item.measured = true;
    }
    // The automatic minimum of an item whose content shows: its content's narrowest size (rows only, where
    // text sets it).
    if (row && b.style.overflow_x == Overflow::kVisible && b.style.min_width == Length::Px(0)) {
      // Measuring resolves the edges again without a known width, which overwrites them. The
      // copies put back the values resolved against the real width, which the later steps read.
      const auto margin = b.margin, border = b.border, padding = b.padding;
      ResolveEdges(b, -1);
      content_min = ContentIntrinsicWidths(b).min;
      b.margin = margin;
      b.border = border;
      b.padding = padding;
      // A specified size caps the automatic minimum: content at least 120 wide in an item of width
      // 80 gives a minimum of 80.
      if (specified_main >= 0) content_min = std::min(content_min, specified_main);
    }
    const double base_for_limits = main_size >= 0 ? main_size : -1;
    // The limits are found by clamping extremes: 0 comes back as the lower limit and 1e9 as the
    // upper one.
    item.min =
        std::max(content_min, row ? ClampBorderWidth(b, 0, base_for_limits) : ClampBorderHeight(b, 0, base_for_limits));
    item.max = row ? ClampBorderWidth(b, 1e9, base_for_limits) : ClampBorderHeight(b, 1e9, base_for_limits);
    item.hypothetical = std::clamp(item.base, item.min, std::max(item.min, item.max));
    items.push_back(item);
  }

  // Lines.
  std::vector<std::vector<Item*>> lines(1);
  double line_used = 0;
  for (Item& item : items) {
    const double outer = item.OuterHypothetical();
    // With a width of 300 and gaps of 10, three items of 100 use 100, then 210, and the third
    // would reach 320, so it opens a new line. An item too wide for any line still gets one,
    // because an empty line is never broken. Nothing wraps while the main size is unknown.
    if (style.flex_wrap && main_size >= 0 && !lines.back().empty() && line_used + main_gap + outer > main_size) {
      lines.emplace_back();
      line_used = 0;
    }
    line_used += (lines.back().empty() ? 0 : main_gap) + outer;
    // The lines point into items, so nothing may be added to that vector from here on.
    lines.back().push_back(&item);
  }

  double cross_cursor = 0;
  double widest_main = 0;
  const double container_cross = row ? height : width;
  for (std::vector<Item*>& line : lines) {
    // The list starts with one empty line, which stays empty when the container has no in-flow
    // children.
    if (line.empty()) continue;
    const double gaps = main_gap * static_cast<double>(line.size() - 1);
    if (main_size >= 0) {
      ResolveFlexibleLengths(line, main_size, gaps);
    } else {
      // With no known main size there is no free space to share.
      for (Item* item : line) item->target = item->hypothetical;
    }
    // Cross sizes at the resolved main sizes.
    double line_cross = 0;
    for (Item* item : line) {
      Box& b = *item->box;
      // The measuring layout is reused only if flexing left the height as measured.
      if (item->measured && item->target == item->base) {
        item->cross = b.width;
        line_cross = std::max(line_cross, item->cross + b.margin[kLeft] + b.margin[kRight]);
        continue;
      }
      Space space{width, height};
      if (row) {
        // The main size is imposed, while the cross size comes from the item's own style and
        // content.
        space.forced_width = item->target;
      } else {
        space.forced_height = item->target;
        if (item->align == Align::kStretch && b.style.width.is_auto()) {
          space.forced_width = std::max(0.0, width - b.margin[kLeft] - b.margin[kRight]);
        } else {
          space.shrink_to_fit = true;
        }
      }
      LayOutBlock(b, space);
      item->cross = row ? b.height : b.width;
      const double cross_margins = row ? b.margin[kTop] + b.margin[kBottom] : b.margin[kLeft] + b.margin[kRight];
      line_cross = std::max(line_cross, item->cross + cross_margins);
    }
    // A sole line fills the container's known cross size, so that alignment and stretching work
    // against the container and not just the largest item.
    if (lines.size() == 1 && container_cross >= 0) line_cross = container_cross;
    // Stretching on the cross axis.
    for (Item* item : line) {
      Box& b = *item->box;
      const double cross_margins = row ? b.margin[kTop] + b.margin[kBottom] : b.margin[kLeft] + b.margin[kRight];
      const bool cross_auto = row ? b.style.height.is_auto() : b.style.width.is_auto();
      if (item->align != Align::kStretch || !cross_auto) continue;
      const double stretched = row ? ClampBorderHeight(b, line_cross - cross_margins, height)
                                   : ClampBorderWidth(b, line_cross - cross_margins, width);
      // An item that already has the stretched size is spared another layout; the others are laid
      // out again with both sizes forced, so that their contents follow.
      if (stretched == item->cross) continue;
      Space space{width, height};
      if (row) {
        space.forced_width = item->target;
        space.forced_height = stretched;
      } else {
        space.forced_width = stretched;
        space.forced_height = item->target;
      }
      LayOutBlock(b, space);
      item->cross = stretched;
    }
    // Main axis: auto margins take the free space first, else justify-content places the items.
    double used = gaps;
    int auto_margins = 0;
    for (Item* item : line) {
      used += item->OuterTarget();
      const Style& item_style = item->box->style;
      auto_margins += row ? item_style.margin[kLeft].is_auto() + item_style.margin[kRight].is_auto()
                          : item_style.margin[kTop].is_auto() + item_style.margin[kBottom].is_auto();
    }
    // With an unknown main size the extent is just what the items use, so nothing is left to
    // distribute.
    const double extent = main_size >= 0 ? main_size : used;
    // Overfull lines count as having no free space, so no spacing turns negative.
    const double free = std::max(0.0, extent - used);
    double start = 0, between = main_gap;
    const double count = static_cast<double>(line.size());
    if (auto_margins > 0) {
      for (Item* item : line) {
        const Style& item_style = item->box->style;
        // Auto margins use up the free space and justify-content is then not consulted. With 90
        // free and three auto margins on the line, each one takes 30.
        const double share = free / auto_margins;
        if ((row ? item_style.margin[kLeft] : item_style.margin[kTop]).is_auto()) item->margin_before += share;
        if ((row ? item_style.margin[kRight] : item_style.margin[kBottom]).is_auto()) item->margin_after += share;
      }
    } else {
      // With 60 free, three items and no gap, space-between puts 30 between items; space-around
      // starts at 10 and puts 20 between; space-evenly uses 15 for both. A single item under
      // space-between stays at the start, which also avoids dividing by zero.
      switch (style.justify_content) {
        case Align::kEnd:
          start = free;
          break;
        case Align::kCenter:
          start = free / 2;
          break;
        case Align::kSpaceBetween:
          if (count > 1) between += free / (count - 1);
          break;
        case Align::kSpaceAround:
          start = free / count / 2;
          between += free / count;
          break;
        case Align::kSpaceEvenly:
          start = free / (count + 1);
          between += free / (count + 1);
          break;
        default:
          break;
      }
    }
    double cursor = start;
    for (Item* item : line) {
      Box& b = *item->box;
      const double position = cursor + item->margin_before;
      // Reversed directions mirror the finished position within the extent: an item of 100 without
      // margins at position 0 of 300 lands at 200. Start and end of justify-content swap sides
      // with it.
      const double main_position = IsReverse(style) ? extent - position - item->target : position;
      cursor = position + item->target + item->margin_after + between;
      const double margin_cross_before = row ? b.margin[kTop] : b.margin[kLeft];
      const double margin_cross_after = row ? b.margin[kBottom] : b.margin[kRight];
      // Negative when the item is larger than its line; centring then lets it stick out equally on
      // both sides.
      const double room = line_cross - item->cross - margin_cross_before - margin_cross_after;
      double cross_position = margin_cross_before;
      if (item->align == Align::kEnd) cross_position += room;
      if (item->align == Align::kCenter) cross_position += room / 2;
      if (row) {
        b.x = left + main_position;
        b.y = top + cross_cursor + cross_position;
      } else {
        b.x = left + cross_cursor + cross_position;
        b.y = top + main_position;
      }
    }
    // The cursor has already moved past the spacing after the last item, so that is taken off
    // again.
    widest_main = std::max(widest_main, cursor - between);
    cross_cursor += line_cross + cross_gap;
  }
  // Each line added a gap after itself, and the last one goes. Without items no gap was added, and
  // the result must stay 0.
  if (!items.empty()) cross_cursor -= cross_gap;
  return row ? cross_cursor : (height >= 0 ? height : widest_main);
}

// Computes the narrowest and widest useful content widths; the container's own borders and padding
// are not added here. In a row the items stand side by side and their widths add up; in a column
// the widest item decides.
IntrinsicWidths FlexIntrinsicWidths(Box& box) {
  const bool row = IsRow(box.style);
  IntrinsicWidths widths;
  int count = 0;
  for (auto& child : box.children) {
    if (child->IsOutOfFlow()) continue;
    const IntrinsicWidths item = IntrinsicWidthsOf(*child);
    const double margins = MeasuredHorizontalMargins(*child);
    if (row) {
      widths.max += item.max + margins;
      // A wrapping row can shrink until each item has a line to itself, so its minimum is the
      // widest single item.
      widths.min = box.style.flex_wrap ? std::max(widths.min, item.min + margins) : widths.min + item.min + margins;
    } else {
      widths.max = std::max(widths.max, item.max + margins);
      widths.min = std::max(widths.min, item.min + margins);
    }
    ++count;
  }
  // Two items with maximums of 100 and 50, minimums of 40 and 30 and a gap of 10 give a maximum of
  // 160 and a minimum of 80, or of 40 when the row wraps, since no gap is needed between items on
  // separate lines.
  if (row && count > 1) {
    widths.max += box.style.column_gap * (count - 1);
    if (!box.style.flex_wrap) widths.min += box.style.column_gap * (count - 1);
  }
  return widths;
}

}  // namespace layout
