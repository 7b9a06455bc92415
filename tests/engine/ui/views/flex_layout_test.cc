/*
 * Checks FlexLayout by giving a host view a size and children, then comparing the children's
 * bounds with rectangles worked out by hand. Most of the work is in a table: Cases() supplies the
 * data, and one loop builds a fresh host for each row, applies the row's settings and compares
 * child by child. Two further tests cover what the table leaves out, the host's insets when they
 * are included and the preferred size of the host itself.
 */
#include "engine/ui/views/layout/flex_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/views/view.h"

namespace views {
namespace {

// Inputs for one child. Only the preferred size has to be given; the other fields default to a
// visible, inflexible child with no limits and no margins of its own.
struct ChildSpec {
  gfx::Size preferred;
  // Without a value the child keeps its preferred main size, even if the line then overflows: two
  // children of 80 in a host of 100 stay at 80 each.
  std::optional<FlexSpecification> flex = std::nullopt;
  // Shrinking stops here. Two children of 150 in 200 are 100 too wide and would give up 50 each;
  // one with a minimum of 120 freezes there, and the other takes the rest of the cut and ends at
  // 80.
  gfx::Size minimum = {};
  // Growth stops here, and so does cross-axis stretching. Two empty children in 300 would get 150
  // each; one capped at 60 freezes, and the other gets 240.
  std::optional<gfx::Size> maximum = std::nullopt;
  // No value means the layout's default margins apply. That differs from explicit zero insets,
  // which count as the child's own and replace the defaults.
  std::optional<gfx::Insets> margins = std::nullopt;
  bool visible = true;
};

struct LayoutCase {
  std::string name;
  gfx::Size host;
  // Runs after the children have been added, so a setting must also take effect on a host that is
  // already populated.
  std::function<void(FlexLayout&)> configure;
  std::vector<ChildSpec> children;
  // One per child; a hidden child is expected to keep its empty bounds.
  std::vector<gfx::Rect> expected;
};

// Default weights. The cases expect such a child both to grow and to shrink, and equal ones to
// share the spare room evenly.
const FlexSpecification kFlex;
// Growth is split by the grow weight alone: two children of 50 in 300 leave 200 spare, which
// weights 1 and 3 split into 50 and 150, giving widths of 100 and 200.
FlexSpecification Weights(int grow, int shrink) { return {grow, shrink}; }
// For rows that test the layout's initial settings: horizontal, packed at the start, stretched
// across.
void Defaults(FlexLayout&) {}

// Every case worked out by hand from the flexible-box algorithm; see flex_layout.h for the rules.
std::vector<LayoutCase> Cases() {
  // Rectangles are x, y, width, height in the host's coordinates. Shrinking is weighted by
  // preferred size: 100 and 200 in a host of 150 are 150 too wide, lose 50 and 100, and end at 50
  // and 100. Centring halves the free room, which may be negative: (100 - 150) / 2 = -25. An odd
  // remainder rounds down, so a height of 21 in 100 starts at 39. Collapsed neighbours use the
  // larger margin: 6 against 10 puts the second child at 10 + 50 + 10 = 70, where adding them
  // would give 76.
  return {
      {"preferred sizes at the start, cross axis stretched",
       {300, 100},
       Defaults,
       {{{50, 20}}, {{100, 30}}},
       {{0, 0, 50, 100}, {50, 0, 100, 100}}},
      {"equal growth",
       {300, 100},
       Defaults,
       {{{0, 10}, kFlex}, {{0, 10}, kFlex}, {{0, 10}, kFlex}},
       {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}}},
      {"growth shared by weight",
       {300, 100},
       Defaults,
       {{{50, 10}, Weights(1, 1)}, {{50, 10}, Weights(3, 1)}},
       {{0, 0, 100, 100}, {100, 0, 200, 100}}},
      {"a child that would pass its maximum is frozen there and the rest is shared again",
       {300, 100},
       Defaults,
       {{{0, 10}, kFlex, {}, gfx::Size(60, 1000)}, {{0, 10}, kFlex}},
       {{0, 0, 60, 100}, {60, 0, 240, 100}}},
      {"a child whose preferred size is above its maximum starts frozen when growing",
       {300, 100},
       Defaults,
       {{{100, 10}, kFlex, {}, gfx::Size(80, 1000)}, {{0, 10}, kFlex}},
       {{0, 0, 80, 100}, {80, 0, 220, 100}}},
      {"a child that would pass its minimum when shrinking is frozen there",
       {200, 100},
       Defaults,
       {{{150, 10}, kFlex, {120, 0}}, {{150, 10}, kFlex}},
       {{0, 0, 120, 100}, {120, 0, 80, 100}}},
      {"shrinking is in proportion to the preferred size",
       {150, 100},
       Defaults,
       {{{100, 10}, kFlex}, {{200, 10}, kFlex}},
       {{0, 0, 50, 100}, {50, 0, 100, 100}}},
      {"shrinking stops at the minimums and the line overflows",
       {100, 100},
       Defaults,
       {{{100, 10}, kFlex, {80, 0}}, {{100, 10}, kFlex, {80, 0}}},
       {{0, 0, 80, 100}, {80, 0, 80, 100}}},
      {"children without a flex behaviour keep their preferred size",
       {100, 100},
       Defaults,
       {{{80, 10}}, {{80, 10}, Weights(0, 0)}},
       {{0, 0, 80, 100}, {80, 0, 80, 100}}},
      {"a zero-size host shrinks the flexible child to its minimum",
       {0, 0},
       Defaults,
       {{{50, 20}, kFlex, {10, 0}}, {{30, 20}}},
       {{0, 0, 10, 0}, {10, 0, 30, 0}}},
      {"main axis centred",
       {400, 100},
       [](FlexLayout& layout) { layout.SetMainAxisAlignment(LayoutAlignment::kCenter); },
       {{{50, 10}}, {{100, 10}}},
       {{125, 0, 50, 100}, {175, 0, 100, 100}}},
      {"main axis at the end",
       {400, 100},
       [](FlexLayout& layout) { layout.SetMainAxisAlignment(LayoutAlignment::kEnd); },
       {{{50, 10}}, {{100, 10}}},
       {{250, 0, 50, 100}, {300, 0, 100, 100}}},
      {"main axis stretch and baseline place as start",
       {400, 100},
       [](FlexLayout& layout) { layout.SetMainAxisAlignment(LayoutAlignment::kStretch); },
       {{{50, 10}}},
       {{0, 0, 50, 100}}},
      {"centring an overflowing line moves it before the start",
       {100, 100},
       [](FlexLayout& layout) { layout.SetMainAxisAlignment(LayoutAlignment::kCenter); },
       {{{150, 10}}},
       {{-25, 0, 150, 100}}},
      {"cross axis start",
       {300, 100},
       [](FlexLayout& layout) { layout.SetCrossAxisAlignment(LayoutAlignment::kStart); },
       {{{50, 20}}},
       {{0, 0, 50, 20}}},
      {"cross axis centred",
       {300, 100},
       [](FlexLayout& layout) { layout.SetCrossAxisAlignment(LayoutAlignment::kCenter); },
       {{{50, 21}}},
       {{0, 39, 50, 21}}},
      {"cross axis end",
       {300, 100},
       [](FlexLayout& layout) { layout.SetCrossAxisAlignment(LayoutAlignment::kEnd); },
       {{{50, 20}}},
       {{0, 80, 50, 20}}},
      {"cross axis baseline places as start",
       {300, 100},
       [](FlexLayout& layout) { layout.SetCrossAxisAlignment(LayoutAlignment::kBaseline); },
       {{{50, 20}}},
       {{0, 0, 50, 20}}},
      {"a stretched child stays within its cross-axis maximum",
       {300, 100},
       Defaults,
       {{{50, 20}, std::nullopt, {}, gfx::Size(50, 60)}},
       {{0, 0, 50, 60}}},
      {"margins add up",
       {300, 100},
       Defaults,
       {{{50, 20}, std::nullopt, {}, std::nullopt, gfx::Insets::TLBR(5, 10, 5, 10)},
        {{50, 20}, std::nullopt, {}, std::nullopt, gfx::Insets::TLBR(5, 10, 5, 10)}},
       {{10, 5, 50, 90}, {80, 5, 50, 90}}},
      {"collapsed margins give the larger",
       {300, 100},
       [](FlexLayout& layout) { layout.SetCollapseMargins(true); },
       {{{50, 20}, std::nullopt, {}, std::nullopt, gfx::Insets::TLBR(5, 10, 5, 6)},
        {{50, 20}, std::nullopt, {}, std::nullopt, gfx::Insets::TLBR(5, 10, 5, 10)}},
       {{10, 5, 50, 90}, {70, 5, 50, 90}}},
      {"interior margin",
       {300, 100},
       [](FlexLayout& layout) { layout.SetInteriorMargin(gfx::Insets::TLBR(10, 20, 10, 20)); },
       {{{50, 20}, kFlex}},
       {{20, 10, 260, 80}}},
      {"interior margin and a child's margin collapse to the larger",
       {300, 100},
       [](FlexLayout& layout) { layout.SetInteriorMargin(gfx::Insets::TLBR(10, 20, 10, 20)).SetCollapseMargins(true); },
       {{{50, 20}, std::nullopt, {}, std::nullopt, gfx::Insets::TLBR(4, 30, 4, 4)}},
       {{30, 10, 50, 80}}},
      {"default margins apply to children without their own",
       {300, 100},
       [](FlexLayout& layout) { layout.SetDefaultChildMargins(gfx::Insets::VH(0, 8)); },
       {{{50, 20}}, {{50, 20}}},
       {{8, 0, 50, 100}, {74, 0, 50, 100}}},
      {"ignored default margins leave the ends of the line, not the room between children",
       {300, 100},
       [](FlexLayout& layout) {
         // The leading 8 is dropped, so the first child starts at 0. Between the children both
         // margins stay: 50 + 8 + 8 = 66.
         layout.SetDefaultChildMargins(gfx::Insets::VH(0, 8)).SetIgnoreDefaultMainAxisMargins(true);
       },
       {{{50, 20}}, {{50, 20}}},
       {{0, 0, 50, 100}, {66, 0, 50, 100}}},
      {"a child's own margins are never ignored",
       {300, 100},
       [](FlexLayout& layout) {
         // The first child's own left margin of 4 is kept at the start of the line. Its right
         // margin is 0, so the second child starts at 4 + 50 + 0 + 8 = 62.
         layout.SetDefaultChildMargins(gfx::Insets::VH(0, 8)).SetIgnoreDefaultMainAxisMargins(true);
       },
       {{{50, 20}, std::nullopt, {}, std::nullopt, gfx::Insets::TLBR(0, 4, 0, 0)}, {{50, 20}}},
       {{4, 0, 50, 100}, {62, 0, 50, 100}}},
      {"left-over pixels go to the first children",
       {100, 100},
       Defaults,
       {{{0, 10}, kFlex}, {{0, 10}, kFlex}, {{0, 10}, kFlex}},
       {{0, 0, 34, 100}, {34, 0, 33, 100}, {67, 0, 33, 100}}},
      {"reverse allocation gives them to the last children",
       {100, 100},
       [](FlexLayout& layout) { layout.SetFlexAllocationOrder(FlexAllocationOrder::kReverse); },
       {{{0, 10}, kFlex}, {{0, 10}, kFlex}, {{0, 10}, kFlex}},
       {{0, 0, 33, 100}, {33, 0, 33, 100}, {66, 0, 34, 100}}},
      {"hidden children take no room",
       {300, 100},
       Defaults,
       {{{50, 20}, kFlex, {}, std::nullopt, std::nullopt, false}, {{60, 20}, kFlex}},
       {{}, {0, 0, 300, 100}}},
      {"vertical",
       {100, 300},
       [](FlexLayout& layout) { layout.SetOrientation(LayoutOrientation::kVertical); },
       {{{20, 50}}, {{30, 60}, kFlex}},
       {{0, 0, 100, 50}, {0, 50, 100, 250}}},
      {"the host's insets are ignored by default", {300, 100}, Defaults, {{{50, 20}}}, {{0, 0, 50, 100}}},
  };
}

TEST(FlexLayout, TableOfLayoutsWorkedOutByHand) {
  for (const LayoutCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    View host;
    host.SetBoundsRect(gfx::Rect(c.host));
    // Set on the host in every row although the expected bounds start from its edges, so each row
    // also shows that insets are ignored by default.
    host.SetInsets(gfx::Insets(5));
    // The host takes the layout manager; the typed pointer is kept because configure needs a
    // FlexLayout.
    FlexLayout* layout = static_cast<FlexLayout*>(host.SetLayoutManager(std::make_unique<FlexLayout>()));
    std::vector<View*> children;
    for (const ChildSpec& spec : c.children) {
      auto* child = new View();
      child->SetPreferredSize(spec.preferred);
      child->SetFlexBehavior(spec.flex);
      child->SetMinimumSize(spec.minimum);
      child->SetMaximumSize(spec.maximum);
      child->SetMargins(spec.margins);
      child->SetVisible(spec.visible);
      // The order of adding is the order along the main axis and the order of the expected
      // rectangles.
      children.push_back(host.AddChildView(child));
    }
    c.configure(*layout);
    // Stops here on a mismatch, since the loop below indexes expected by child.
    ASSERT_EQ(children.size(), c.expected.size());
    // Nothing above asks for a layout, so the bounds must be up to date by the time they are read.
    for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->bounds(), c.expected[i]) << "child " << i;
  }
}

TEST(FlexLayout, HostInsetsCountWhenIncluded) {
  View host;
  host.SetBoundsRect(gfx::Rect(300, 100));
  host.SetInsets(gfx::Insets(5));
  auto* layout = static_cast<FlexLayout*>(host.SetLayoutManager(std::make_unique<FlexLayout>()));
  View* child = host.AddChildView(new View());
  child->SetPreferredSize(gfx::Size(50, 20));
  // The left edge is the inset 5 plus the interior 10, which is 15. The height is 100 less the
  // insets of 5 above and below, which is 90.
  layout->SetIncludeHostInsetsInLayout(true).SetInteriorMargin(gfx::Insets::TLBR(0, 10, 0, 0));
  EXPECT_EQ(child->bounds(), gfx::Rect(15, 5, 50, 90)) << "added to the interior margin";
}

// The host is never given bounds here: its preferred size comes from the children, margins and
// settings, with no growing or shrinking to fit a width. The same host is changed step by step, so
// each expectation builds on the settings before it.
TEST(FlexLayout, PreferredSizeIsTheUnboundedLine) {
  View host;
  auto* layout = static_cast<FlexLayout*>(host.SetLayoutManager(std::make_unique<FlexLayout>()));
  EXPECT_EQ(host.GetPreferredSize(), gfx::Size(0, 0));
  // Width is the left 2 plus the right 4. Height would be 1 + 3 = 4 and is raised to the minimum
  // of 40.
  layout->SetInteriorMargin(gfx::Insets::TLBR(1, 2, 3, 4)).SetMinimumCrossAxisSize(40);
  EXPECT_EQ(host.GetPreferredSize(), gfx::Size(6, 40)) << "no children: the margin, at least the minimum cross";

  View* first = host.AddChildView(new View());
  first->SetPreferredSize(gfx::Size(30, 50));
  first->SetMargins(gfx::Insets::VH(2, 5));
  View* second = host.AddChildView(new View());
  second->SetPreferredSize(gfx::Size(20, 10));
  // The minimum width of 25 is above the preferred 20, so the line below counts 25 for this child.
  second->SetMinimumSize(gfx::Size(25, 0));
  // Main: 2 + (5 + 30 + 5) + (25) + 4; cross: 1 + 2 + 50 + 2 + 3.
  EXPECT_EQ(host.GetPreferredSize(), gfx::Size(71, 58));
  // Turning the axis swaps the roles: heights now add up and the widest child sets the width. The
  // interior margin and the minimum cross size stay in force, the latter now as a minimum width.
  layout->SetOrientation(LayoutOrientation::kVertical);
  // Main: 1 + (2 + 50 + 2) + 10 + 3; cross: the widest, 2 + 5 + 30 + 5 + 4 = 46, at least 40.
  EXPECT_EQ(host.GetPreferredSize(), gfx::Size(46, 68));
}

}  // namespace
}  // namespace views
