#include "engine/ui/views/layout/flex_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/base/numerics/clamped_math.h"
#include "engine/ui/views/view.h"

namespace views {
namespace {

constexpr int kNoMaximum = std::numeric_limits<int>::max();
// Shares are fractions of pixels; differences below this count as none.
constexpr double kEpsilon = 1e-6;

// One child seen along the two axes.
struct Item {
  View* view;
  // The margins are the layout's defaults, not the child's own.
  bool default_margins = false;
  // Main axis, in pixels.
  int base = 0;
  int minimum = 0;
  int maximum = kNoMaximum;
  int hypothetical = 0;
  int grow_weight = 0;
  int shrink_weight = 0;
  // Margins along the main axis (leading, trailing) and the cross axis.
  int main_leading = 0;
  int main_trailing = 0;
  int cross_leading = 0;
  int cross_trailing = 0;
  // Cross axis, in pixels.
  int cross_preferred = 0;
  int cross_minimum = 0;
  int cross_maximum = kNoMaximum;
  // The resolved main size while flexing, then in whole pixels.
  double target = 0;
  bool frozen = false;
  int main_size = 0;
};

class Axes {
 public:
  explicit Axes(LayoutOrientation orientation) : horizontal_(orientation == LayoutOrientation::kHorizontal) {}

  int Main(const gfx::Size& size) const { return horizontal_ ? size.width() : size.height(); }
  int Cross(const gfx::Size& size) const { return horizontal_ ? size.height() : size.width(); }
  const gfx::SizeBound& Main(const gfx::SizeBounds& bounds) const {
    return horizontal_ ? bounds.width() : bounds.height();
  }
  const gfx::SizeBound& Cross(const gfx::SizeBounds& bounds) const {
    return horizontal_ ? bounds.height() : bounds.width();
  }
  int MainLeading(const gfx::Insets& insets) const { return horizontal_ ? insets.left() : insets.top(); }
  int MainTrailing(const gfx::Insets& insets) const { return horizontal_ ? insets.right() : insets.bottom(); }
  int CrossLeading(const gfx::Insets& insets) const { return horizontal_ ? insets.top() : insets.left(); }
  int CrossTrailing(const gfx::Insets& insets) const { return horizontal_ ? insets.bottom() : insets.right(); }
  gfx::Size MakeSize(int main, int cross) const {
    return horizontal_ ? gfx::Size(main, cross) : gfx::Size(cross, main);
  }
  gfx::Rect MakeRect(int main_position, int cross_position, int main_size, int cross_size) const {
    return horizontal_ ? gfx::Rect(main_position, cross_position, main_size, cross_size)
                       : gfx::Rect(cross_position, main_position, cross_size, main_size);
  }

 private:
  bool horizontal_;
};

int64_t FloorHalf(int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// CSS flexible-length resolution for one line with `available` main-axis room for the items' sizes (their
// margins already taken off). Leaves each item's target size in `target`.
void ResolveFlexibleLengths(std::vector<Item>& items, double available) {
  double hypothetical_sum = 0;
  for (const Item& item : items) hypothetical_sum += item.hypothetical;
  const bool growing = hypothetical_sum < available;

  // Inflexible items, and items that can only move away from the direction of flexing, stay at their
  // hypothetical size.
  for (Item& item : items) {
    const int factor = growing ? item.grow_weight : item.shrink_weight;
    item.frozen =
        factor <= 0 || (growing && item.base > item.hypothetical) || (!growing && item.base < item.hypothetical);
    item.target = item.frozen ? item.hypothetical : item.base;
  }

  while (true) {
    double free_space = available;
    double factor_sum = 0;
    double scaled_shrink_sum = 0;
    bool any_unfrozen = false;
    for (const Item& item : items) {
      if (item.frozen) {
        free_space -= item.target;
        continue;
      }
      any_unfrozen = true;
      free_space -= item.base;
      factor_sum += growing ? item.grow_weight : item.shrink_weight;
      scaled_shrink_sum += static_cast<double>(item.shrink_weight) * item.base;
    }
    if (!any_unfrozen) return;

    // Share the free space out among the unfrozen items.
    for (Item& item : items) {
      if (item.frozen) continue;
      if (std::abs(free_space) < kEpsilon) {
        item.target = item.base;
      } else if (growing) {
        item.target = item.base + free_space * item.grow_weight / factor_sum;
      } else if (scaled_shrink_sum > 0) {
        item.target =
            item.base + free_space * (static_cast<double>(item.shrink_weight) * item.base) / scaled_shrink_sum;
      } else {
        item.target = item.base;
      }
    }

    // Clamp to the limits; the sign of the total violation says which items freeze.
    double total_violation = 0;
    std::vector<double> violations(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      if (item.frozen) continue;
      const double clamped =
          std::clamp(item.target, static_cast<double>(item.minimum), static_cast<double>(item.maximum));
      violations[i] = clamped - item.target;
      total_violation += violations[i];
      item.target = clamped;
    }
    for (size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      if (item.frozen) continue;
      // A positive (negative) total has at least one positive (negative) violation: every pass freezes an item,
      // so the loop ends.
      if (std::abs(total_violation) < kEpsilon || (total_violation > 0 && violations[i] > 0) ||
          (total_violation < 0 && violations[i] < 0)) {
        item.frozen = true;
      }
    }
  }
}

// Whole pixels: the floor of each share, then the pixels left over one each, in allocation order, to the items
// whose share had a fraction.
void RoundToPixels(std::vector<Item>& items, FlexAllocationOrder order) {
  double total = 0;
  int64_t floored_total = 0;
  std::vector<bool> fractional(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    total += item.target;
    const double floored = std::floor(item.target + kEpsilon);
    item.main_size = base::saturated_cast<int>(floored);
    fractional[i] = item.target - floored > kEpsilon;
    floored_total += item.main_size;
  }
  int64_t left_over = std::llround(total) - floored_total;
  for (size_t step = 0; step < items.size() && left_over > 0; ++step) {
    const size_t i = order == FlexAllocationOrder::kNormal ? step : items.size() - 1 - step;
    if (!fractional[i]) continue;
    ++items[i].main_size;
    --left_over;
  }
}

}  // namespace

FlexLayout::FlexLayout() = default;
FlexLayout::~FlexLayout() = default;

FlexLayout& FlexLayout::Changed() {
  if (View* host = host_view()) {
    host->PreferredSizeChanged();
    host->Layout();
  }
  return *this;
}

FlexLayout& FlexLayout::SetOrientation(LayoutOrientation orientation) {
  orientation_ = orientation;
  return Changed();
}

FlexLayout& FlexLayout::SetMainAxisAlignment(LayoutAlignment alignment) {
  main_axis_alignment_ = alignment;
  return Changed();
}

FlexLayout& FlexLayout::SetCrossAxisAlignment(LayoutAlignment alignment) {
  cross_axis_alignment_ = alignment;
  return Changed();
}

FlexLayout& FlexLayout::SetInteriorMargin(const gfx::Insets& margin) {
  interior_margin_ = margin;
  return Changed();
}

FlexLayout& FlexLayout::SetMinimumCrossAxisSize(int size) {
  minimum_cross_axis_size_ = std::max(size, 0);
  return Changed();
}

FlexLayout& FlexLayout::SetCollapseMargins(bool collapse) {
  collapse_margins_ = collapse;
  return Changed();
}

FlexLayout& FlexLayout::SetIncludeHostInsetsInLayout(bool include) {
  include_host_insets_in_layout_ = include;
  return Changed();
}

FlexLayout& FlexLayout::SetIgnoreDefaultMainAxisMargins(bool ignore) {
  ignore_default_main_axis_margins_ = ignore;
  return Changed();
}

FlexLayout& FlexLayout::SetFlexAllocationOrder(FlexAllocationOrder order) {
  flex_allocation_order_ = order;
  return Changed();
}

FlexLayout& FlexLayout::SetDefaultChildMargins(const gfx::Insets& margins) {
  default_child_margins_ = margins;
  return Changed();
}

ProposedLayout FlexLayout::CalculateProposedLayout(const gfx::SizeBounds& size_bounds) const {
  ProposedLayout layout;
  const View* host = host_view();
  if (!host) return layout;
  const Axes axes(orientation_);
  const auto combine = [this](int64_t a, int64_t b) { return collapse_margins_ ? std::max(a, b) : a + b; };

  gfx::Insets padding = interior_margin_;
  if (include_host_insets_in_layout_) padding += host->GetInsets();

  std::vector<Item> items;
  // A copy: asking a child for its size may run a script layout, which may change the host's children.
  const std::vector<View*> children = host->children();
  for (View* child : children) {
    if (!child->GetVisible()) continue;
    Item item{child};
    item.default_margins = !child->margins().has_value();
    const gfx::Insets margins = child->margins().value_or(default_child_margins_);
    item.main_leading = axes.MainLeading(margins);
    item.main_trailing = axes.MainTrailing(margins);
    item.cross_leading = axes.CrossLeading(margins);
    item.cross_trailing = axes.CrossTrailing(margins);
    const gfx::Size preferred = child->GetPreferredSize();
    const gfx::Size minimum = child->GetMinimumSize();
    const std::optional<gfx::Size> maximum = child->GetMaximumSize();
    item.base = axes.Main(preferred);
    item.minimum = axes.Main(minimum);
    // A maximum below the minimum gives way to the minimum, as in CSS.
    item.maximum = maximum ? std::max(axes.Main(*maximum), item.minimum) : kNoMaximum;
    item.hypothetical = std::clamp(item.base, item.minimum, item.maximum);
    item.cross_preferred = axes.Cross(preferred);
    item.cross_minimum = axes.Cross(minimum);
    item.cross_maximum = maximum ? std::max(axes.Cross(*maximum), item.cross_minimum) : kNoMaximum;
    if (const std::optional<FlexSpecification>& flex = child->flex_behavior()) {
      item.grow_weight = std::max(flex->grow_weight, 0);
      item.shrink_weight = std::max(flex->shrink_weight, 0);
    }
    items.push_back(item);
  }
  // Ignored default margins count only between two items, not at the ends of the line.
  if (ignore_default_main_axis_margins_ && !items.empty()) {
    if (items.front().default_margins) items.front().main_leading = 0;
    if (items.back().default_margins) items.back().main_trailing = 0;
  }

  // The gaps along the main axis: before the first item, between neighbours, after the last.
  std::vector<int64_t> gaps;
  if (items.empty()) {
    gaps.push_back(int64_t{axes.MainLeading(padding)} + axes.MainTrailing(padding));
  } else {
    gaps.push_back(combine(axes.MainLeading(padding), items.front().main_leading));
    for (size_t i = 1; i < items.size(); ++i)
      gaps.push_back(combine(items[i - 1].main_trailing, items[i].main_leading));
    gaps.push_back(combine(items.back().main_trailing, axes.MainTrailing(padding)));
  }
  int64_t gap_total = 0;
  for (int64_t gap : gaps) gap_total += gap;

  const gfx::SizeBound& main_bound = axes.Main(size_bounds);
  if (main_bound.is_bounded()) {
    ResolveFlexibleLengths(items, static_cast<double>(main_bound.value() - gap_total));
  } else {
    for (Item& item : items) item.target = item.hypothetical;
  }
  RoundToPixels(items, flex_allocation_order_);

  int64_t used = gap_total;
  for (const Item& item : items) used += item.main_size;
  const int host_main = main_bound.is_bounded() ? main_bound.value() : base::saturated_cast<int>(used);

  // Cross axis: each item's room between its leading and trailing space from the host's edges.
  const auto cross_leading_space = [&](const Item& item) {
    return combine(axes.CrossLeading(padding), item.cross_leading);
  };
  const auto cross_trailing_space = [&](const Item& item) {
    return combine(axes.CrossTrailing(padding), item.cross_trailing);
  };
  int64_t preferred_cross = int64_t{axes.CrossLeading(padding)} + axes.CrossTrailing(padding);
  for (const Item& item : items) {
    const int64_t size = std::clamp(item.cross_preferred, item.cross_minimum, item.cross_maximum);
    preferred_cross = std::max(preferred_cross, cross_leading_space(item) + size + cross_trailing_space(item));
  }
  preferred_cross = std::max<int64_t>(preferred_cross, minimum_cross_axis_size_);
  const gfx::SizeBound& cross_bound = axes.Cross(size_bounds);
  const int host_cross = cross_bound.is_bounded() ? cross_bound.value() : base::saturated_cast<int>(preferred_cross);

  layout.host_size = axes.MakeSize(host_main, host_cross);

  // Main-axis alignment of the line inside the host.
  int64_t position = 0;
  const int64_t free_space = int64_t{host_main} - used;
  if (main_axis_alignment_ == LayoutAlignment::kCenter) position = FloorHalf(free_space);
  if (main_axis_alignment_ == LayoutAlignment::kEnd) position = free_space;

  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    position += gaps[i];
    const int64_t leading = cross_leading_space(item);
    const int64_t room = std::max<int64_t>(host_cross - leading - cross_trailing_space(item), 0);
    int64_t cross_size = 0;
    int64_t cross_position = leading;
    if (cross_axis_alignment_ == LayoutAlignment::kStretch) {
      cross_size = std::clamp<int64_t>(room, item.cross_minimum, item.cross_maximum);
    } else {
      cross_size = std::clamp(item.cross_preferred, item.cross_minimum, item.cross_maximum);
      if (cross_axis_alignment_ == LayoutAlignment::kCenter) cross_position += FloorHalf(room - cross_size);
      if (cross_axis_alignment_ == LayoutAlignment::kEnd) cross_position += room - cross_size;
    }
    ChildLayout child_layout;
    child_layout.child_view = item.view;
    child_layout.visible = true;
    child_layout.bounds = axes.MakeRect(base::saturated_cast<int>(position), base::saturated_cast<int>(cross_position),
                                        item.main_size, base::saturated_cast<int>(cross_size));
    layout.child_layouts.push_back(child_layout);
    position += item.main_size;
  }
  return layout;
}

}  // namespace views
