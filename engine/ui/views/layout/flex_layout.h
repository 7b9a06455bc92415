#pragma once

// A layout manager that places the host's visible children on one line, without wrapping, following the
// flexible-box layout algorithm of CSS (flex layout, single line): the orientation is the flex direction, the
// main-axis alignment is justify-content, the cross-axis alignment is align-items, the interior margin is the
// host's padding.
//
// Each child starts at its preferred main size (its flex base size) clamped to its minimum and maximum. When
// the line has room to spare, children with a flex behaviour grow in proportion to their grow weights; when it
// is short, they shrink in proportion to their shrink weight times their base size. A child that would pass its
// minimum or maximum is frozen there and the room is shared out again among the others, until no child
// violates its limits. Children without a flex behaviour keep their preferred size; a line that is still too
// long overflows the host. Sizes are whole pixels: after sharing, each flexible child keeps the floor of its
// share and the pixels left over go one each to the children in allocation order (first to last, or last to
// first when reversed).
//
// Margins: a child's own margins, else the layout's default margins. With "ignore default main-axis margins"
// the default margins do not apply before the first child and after the last one on the main axis. With
// "collapse margins" two margins that meet (between neighbours, and between the interior margin and the first
// or last child) take the larger of the two instead of their sum.
//
// Cross axis: "stretch" gives each child the line's cross size (the host's inner cross size; for the preferred
// size the largest child's, at least the minimum cross-axis size), within its limits; "start", "center" and
// "end" place the child at its preferred cross size. Views have no text baseline, so "baseline" places them as
// "start"; on the main axis "stretch" and "baseline" place the children as "start" (the spare room is only
// shared by flexing).
//
// The host's own insets are ignored unless "include host insets in layout" is set; then they are added to the
// interior margin.

#include "engine/ui/gfx/insets.h"
#include "engine/ui/views/layout/layout_manager.h"
#include "engine/ui/views/layout/layout_types.h"

namespace views {

class FlexLayout : public LayoutManager {
 public:
  FlexLayout();
  ~FlexLayout() override;

  // Each setter lays the host out again.
  FlexLayout& SetOrientation(LayoutOrientation orientation);
  FlexLayout& SetMainAxisAlignment(LayoutAlignment alignment);
  FlexLayout& SetCrossAxisAlignment(LayoutAlignment alignment);
  FlexLayout& SetInteriorMargin(const gfx::Insets& margin);
  FlexLayout& SetMinimumCrossAxisSize(int size);
  FlexLayout& SetCollapseMargins(bool collapse);
  FlexLayout& SetIncludeHostInsetsInLayout(bool include);
  FlexLayout& SetIgnoreDefaultMainAxisMargins(bool ignore);
  FlexLayout& SetFlexAllocationOrder(FlexAllocationOrder order);
  FlexLayout& SetDefaultChildMargins(const gfx::Insets& margins);

  LayoutOrientation orientation() const { return orientation_; }
  LayoutAlignment main_axis_alignment() const { return main_axis_alignment_; }
  LayoutAlignment cross_axis_alignment() const { return cross_axis_alignment_; }
  const gfx::Insets& interior_margin() const { return interior_margin_; }
  int minimum_cross_axis_size() const { return minimum_cross_axis_size_; }
  bool collapse_margins() const { return collapse_margins_; }
  bool include_host_insets_in_layout() const { return include_host_insets_in_layout_; }
  bool ignore_default_main_axis_margins() const { return ignore_default_main_axis_margins_; }
  FlexAllocationOrder flex_allocation_order() const { return flex_allocation_order_; }
  const gfx::Insets& default_child_margins() const { return default_child_margins_; }

  // LayoutManager:
  ProposedLayout CalculateProposedLayout(const gfx::SizeBounds& size_bounds) const override;

 private:
  FlexLayout& Changed();

  LayoutOrientation orientation_ = LayoutOrientation::kHorizontal;
  LayoutAlignment main_axis_alignment_ = LayoutAlignment::kStart;
  LayoutAlignment cross_axis_alignment_ = LayoutAlignment::kStretch;
  gfx::Insets interior_margin_;
  int minimum_cross_axis_size_ = 0;
  bool collapse_margins_ = false;
  bool include_host_insets_in_layout_ = false;
  bool ignore_default_main_axis_margins_ = false;
  FlexAllocationOrder flex_allocation_order_ = FlexAllocationOrder::kNormal;
  gfx::Insets default_child_margins_;
};

}  // namespace views
