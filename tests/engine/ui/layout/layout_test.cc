/*
 * Builds box trees by hand, lays them out and checks positions, text fragments, hit testing,
 * painted pixels and reuse of text layouts. LayOut() writes its results into the boxes, and
 * HitTest() and PaintBoxTree() read them from there, so a changed style has no effect until the
 * tree is laid out again. Coordinates are measured from the root's origin and not from the parent.
 * Parents own their children, and the references the tests hold stay usable across repeated
 * layouts of the same tree.
 */
#include "engine/ui/layout/layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/gfx/canvas.h"
#include "engine/ui/layout/box_painter.h"
#include "engine/ui/layout/inline_content.h"

namespace layout {
namespace {

// The generic family leaves the choice of font to the system, so tests with text compare heights
// and line counts loosely instead of expecting exact glyph sizes.
Style BlockStyle() {
  Style style;
  style.display = Display::kBlock;
  style.font_family = "sans-serif";
  return style;
}

std::unique_ptr<Box> Block(Style style = BlockStyle()) { return std::make_unique<Box>(Box::Kind::kElement, style); }

// The text box gets a copy of the inherited part of the parent's style at this moment. Changing
// the parent's font afterwards does not reach the text, so callers set the font first or edit the
// text box itself.
Box& AddText(Box& parent, const std::string& text) {
  return parent.AppendChild(std::make_unique<Box>(Box::Kind::kText, InheritedStyle(parent.style), text));
}

TEST(LayoutTest, BlocksFillTheWidthStackAndCollapseTheirMargins) {
  auto root = Block();
  Style first_style = BlockStyle();
  first_style.height = Length::Px(50);
  first_style.margin[kBottom] = Length::Px(20);
  // Copied before the top margin is set, so the second box keeps the height of 50 and the bottom
  // margin of 20.
  Style second_style = first_style;
  second_style.margin[kTop] = Length::Px(30);
  second_style.width = Length::Px(200);
  second_style.margin[kLeft] = second_style.margin[kRight] = Length::Auto();
  second_style.padding = {Length::Px(5), Length::Px(10), Length::Px(5), Length::Px(10)};
  second_style.border_width = {2, 2, 2, 2};
  second_style.border_style = {BorderStyle::kSolid, BorderStyle::kSolid, BorderStyle::kSolid, BorderStyle::kSolid};
  Box& first = root->AppendChild(Block(first_style));
  Box& second = root->AppendChild(Block(second_style));
  // The second box starts at 50 + max(20, 30) = 80. Its border box is 200 + 2 * 10 + 2 * 2 = 224
  // wide and 50 + 2 * 5 + 2 * 2 = 64 high, and centring leaves (800 - 224) / 2 = 288 on the left.
  // The root then ends at 80 + 64 + 20 = 164.
  LayOut(*root, 800, 600);
  EXPECT_EQ(first.BorderBox(), gfx::RectF(0, 0, 800, 50));
  // 30 and 20 collapse to 30; the content-box width 200 grows by padding and border; auto margins centre it.
  EXPECT_EQ(second.BorderBox(), gfx::RectF(288, 80, 224, 64));
  // The last bottom margin stays inside the root.
  EXPECT_EQ(root->height, 164);
}

TEST(LayoutTest, AFirstChildsTopMarginLeavesThroughAParentWithoutBorderOrPadding) {
  auto root = Block();
  Style body_style = BlockStyle();
  body_style.margin = {Length::Px(8), Length::Px(8), Length::Px(8), Length::Px(8)};
  Box& body = root->AppendChild(Block(body_style));
  Style heading_style = BlockStyle();
  heading_style.margin[kTop] = Length::Px(21);
  heading_style.height = Length::Px(10);
  Box& heading = body.AppendChild(Block(heading_style));
  LayOut(*root, 400, 300);
  // The body's own top margin of 8 and the heading's 21 meet with nothing between them and
  // collapse to the larger. Both boxes therefore start at 21 instead of the heading lying 21 below
  // the body. Side margins do not collapse, so x comes from the body's 8.
  EXPECT_EQ(body.y, 21);
  EXPECT_EQ(heading.y, 21);
  EXPECT_EQ(heading.x, 8);
}

TEST(LayoutTest, TextWrapsIntoMoreLinesWhenNarrowerAndGivesFragments) {
  auto root = Block();
  // The leading, trailing and repeated spaces are there to be collapsed. At a width of 1000 the
  // text fits on one line and gives one fragment, whose height is the measure for the wrapped
  // case.
  Box& text = AddText(*root, "  several words   that wrap onto lines when the block is narrow ");
  LayOut(*root, 1000, 600);
  ASSERT_EQ(text.fragments.size(), 1u);
  const double one_line = root->height;
  EXPECT_GT(one_line, 10);
  // The same tree is laid out again, so the fragments of the first pass must be replaced, not
  // added to.
  LayOut(*root, 80, 600);
  EXPECT_GT(text.fragments.size(), 3u);
  EXPECT_GT(root->height, 3 * one_line);
  // Half a pixel is allowed for fractional glyph widths at the line end.
  for (const gfx::RectF& fragment : text.fragments) EXPECT_LE(fragment.right(), 80.5f);
}

TEST(LayoutTest, FlexRowSharesFreeSpaceByGrowAndJustifies) {
  Style row_style = BlockStyle();
  row_style.display = Display::kFlex;
  row_style.column_gap = 10;
  auto root = Block(row_style);
  Style fixed = BlockStyle();
  fixed.width = Length::Px(100);
  fixed.height = Length::Px(40);
  Style growing = BlockStyle();
  growing.flex_grow = 1;
  Box& a = root->AppendChild(Block(fixed));
  Box& b = root->AppendChild(Block(growing));
  Style twice = growing;
  twice.flex_grow = 2;
  Box& c = root->AppendChild(Block(twice));
  // The growing items have no width and no content, so they start at 0 and get all of the free
  // space: 310 / 3 and 620 / 3. The third starts after 100, two gaps of 10 and the second item's
  // share, which is 120 + 310 / 3.
  LayOut(*root, 430, 300);
  EXPECT_EQ(a.BorderBox(), gfx::RectF(0, 0, 100, 40));
  // 430 - 100 - 2 gaps = 310 shared 1:2; items stretch to the line's height.
  EXPECT_EQ(b.BorderBox(), gfx::RectF(110, 0, 310.0f / 3, 40));
  EXPECT_FLOAT_EQ(c.x, 120 + 310.0f / 3);
  EXPECT_FLOAT_EQ(c.width, 620.0f / 3);

  // Without growing, justify-content centres and align-items places on the cross axis.
  root->style.justify_content = Align::kCenter;
  root->style.align_items = Align::kEnd;
  b.style.flex_grow = c.style.flex_grow = 0;
  b.style.width = c.style.width = Length::Px(50);
  b.style.height = Length::Px(20);
  // The items and gaps now take 100 + 50 + 50 + 20 = 220, so centring leaves (430 - 220) / 2 = 105
  // in front, and the rest follow at 215 and 275. The line is 40 high, so a 20-high item aligned
  // to the end starts at y = 20.
  LayOut(*root, 430, 300);
  EXPECT_EQ(a.x, 105);
  EXPECT_EQ(b.BorderBox(), gfx::RectF(215, 20, 50, 20));
  EXPECT_EQ(c.x, 275);
}

TEST(LayoutTest, FlexShrinksToItsMaxAndAColumnStacks) {
  Style row_style = BlockStyle();
  row_style.display = Display::kFlex;
  auto root = Block(row_style);
  Style item = BlockStyle();
  item.width = Length::Px(300);
  item.height = Length::Px(10);
  Box& a = root->AppendChild(Block(item));
  item.min_width = Length::Px(250);
  Box& b = root->AppendChild(Block(item));
  // The two items ask for 600 in 400. Sharing the cut of 200 evenly would make both 200 wide, but
  // the second may not go below 250. It is fixed there, and the remaining 150 goes to the first.
  LayOut(*root, 400, 300);
  // b stops at its minimum; a takes the rest of the shrinking.
  EXPECT_EQ(b.width, 250);
  EXPECT_EQ(a.width, 150);
  EXPECT_EQ(b.x, 150);

  root->style.flex_direction = FlexDirection::kColumn;
  root->style.height = Length::Px(100);
  b.style.flex_grow = 1;
  // In a column the main axis is the height: the first item takes 10 and the growing one the other
  // 90 of the root's 100. Widths are now on the cross axis, so both items return to their stated
  // 300 without shrinking.
  LayOut(*root, 400, 300);
  EXPECT_EQ(a.BorderBox(), gfx::RectF(0, 0, 300, 10));
  EXPECT_EQ(b.BorderBox(), gfx::RectF(0, 10, 300, 90));
}

TEST(LayoutTest, PositionedBoxesStandAgainstTheirContainingBlockAndHitTestingFindsTheTopmost) {
  Style container_style = BlockStyle();
  container_style.position = Position::kRelative;
  container_style.margin[kTop] = Length::Px(50);
  container_style.height = Length::Px(200);
  auto root = Block();
  Box& container = root->AppendChild(Block(container_style));
  Style overlay_style = BlockStyle();
  overlay_style.position = Position::kAbsolute;
  // Insets run top, right, bottom, left. With left 30 and right 20 set and no width, the box
  // stretches to 500 - 30 - 20 = 450.
  overlay_style.inset = {Length::Px(10), Length::Px(20), Length::Auto(), Length::Px(30)};
  overlay_style.height = Length::Px(40);
  overlay_style.has_z_index = true;
  overlay_style.z_index = 2;
  Box& overlay = container.AppendChild(Block(overlay_style));
  Style under_style = overlay_style;
  under_style.z_index = 1;
  under_style.inset = {Length::Px(0), Length::Auto(), Length::Auto(), Length::Px(0)};
  under_style.width = Length::Px(100);
  under_style.height = Length::Px(100);
  Box& under = container.AppendChild(Block(under_style));
  // The container begins at y = 50 and its positioned children are offset from there, so a top
  // inset of 10 puts the overlay at 60. Measured from the root it would be at 10.
  LayOut(*root, 500, 400);
  EXPECT_EQ(overlay.BorderBox(), gfx::RectF(30, 60, 450, 40));
  EXPECT_EQ(under.BorderBox(), gfx::RectF(0, 50, 100, 100));
  // Both overlays cover this point. The one with z-index 2 comes earlier in the tree, so only its
  // z-index puts it on top. The next point lies left of it and hits the lower box, and the third
  // lies outside both and falls through to the container.
  EXPECT_EQ(HitTest(*root, 50, 70), &overlay);
  EXPECT_EQ(HitTest(*root, 10, 55), &under);
  EXPECT_EQ(HitTest(*root, 300, 200), &container);
  // With z-index 0 against 1 the order turns round, after a new layout.
  overlay.style.z_index = 0;
  LayOut(*root, 500, 400);
  EXPECT_EQ(HitTest(*root, 50, 70), &under);
}

// The pixel's bytes as stored: premultiplied B, G, R, A.
uint32_t PixelAt(const gfx::Bitmap& bitmap, uint32_t x, uint32_t y) {
  const uint8_t* p = bitmap.pixels().data() + y * bitmap.row_bytes() + x * 4;
  // Packs the bytes as 0xAARRGGBB, the form the style colours use. The two agree directly for
  // opaque colours, because premultiplying by full alpha changes nothing.
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(LayoutTest, PaintsBackgroundsBordersWithRadiiAndClipsOverflow) {
  auto root = Block();
  Style card_style = BlockStyle();
  card_style.width = Length::Px(60);
  card_style.height = Length::Px(40);
  card_style.margin = {Length::Px(10), Length::Px(10), Length::Px(10), Length::Px(10)};
  card_style.background_color = 0xFF2060A0;
  card_style.border_width = {4, 4, 4, 4};
  card_style.border_style = {BorderStyle::kSolid, BorderStyle::kSolid, BorderStyle::kSolid, BorderStyle::kSolid};
  // The sides run top, right, bottom, left. Only the bottom is green, so a painter that mixed up
  // the sides would fail at the bottom pixel.
  card_style.border_color = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFFFF0000};
  card_style.border_radius = {Length::Px(12), Length::Px(12), Length::Px(12), Length::Px(12)};
  card_style.overflow_x = card_style.overflow_y = Overflow::kHidden;
  Box& card = root->AppendChild(Block(card_style));
  Style inner_style = BlockStyle();
  inner_style.width = Length::Px(500);
  inner_style.height = Length::Px(10);
  inner_style.background_color = 0xFFFFFF00;
  card.AppendChild(Block(inner_style));
  // The card's border box covers x 10 to 78 and y 10 to 58, with 4 pixels of border on each side.
  // The child starts at 14, 14, is 10 high and would run to x = 514, but hidden overflow cuts it
  // at the padding edge, x = 74. So y = 11 and 56 fall in borders, 18 in the child and 40 in bare
  // background.
  LayOut(*root, 200, 100);
  gfx::Canvas canvas(gfx::Size(200, 100));
  PaintBoxTree(canvas.cairo_context(), *root);
  std::optional<gfx::Bitmap> bitmap = canvas.ToBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(PixelAt(*bitmap, 40, 40), 0xFF2060A0u);  // background
  EXPECT_EQ(PixelAt(*bitmap, 40, 11), 0xFFFF0000u);  // top border
  EXPECT_EQ(PixelAt(*bitmap, 40, 56), 0xFF00FF00u);  // bottom border
  // The corner pixel of the border box lies outside the 12-pixel radius, so the canvas stays
  // transparent there.
  EXPECT_EQ(PixelAt(*bitmap, 10, 10), 0u);           // outside the rounded corner
  EXPECT_EQ(PixelAt(*bitmap, 40, 18), 0xFFFFFF00u);  // the child, inside the padding box
  EXPECT_EQ(PixelAt(*bitmap, 100, 18), 0u);          // the child past the clip
}

TEST(LayoutTest, KeptTextLayoutsServeOnlyContentMadeTheSameWay) {
  // Two paragraphs laid out twice with one cache: the second layout reuses both Pango layouts.
  auto make_tree = [] {
    auto root = Block();
    Box& first = root->AppendChild(Block());
    AddText(first, "the first paragraph, long enough to wrap onto a second line in a narrow block");
    Box& second = root->AppendChild(Block());
    // The inline element puts two text boxes with separate styles into one paragraph. Changing
    // either must renew the paragraph's single text layout while the first paragraph keeps its
    // own.
    Box& strong = second.AppendChild(std::make_unique<Box>(Box::Kind::kElement, InheritedStyle(second.style)));
    strong.style.display = Display::kInline;
    AddText(strong, "bold words");
    AddText(second, " and plain ones");
    return root;
  };
  // Walks the tree with its own stack. The order is not document order, but it is the same for
  // trees of the same shape, which is enough for comparing two results.
  auto fragments_of = [](const Box& root) {
    std::vector<gfx::RectF> all;
    std::vector<const Box*> stack{&root};
    while (!stack.empty()) {
      const Box* box = stack.back();
      stack.pop_back();
      all.insert(all.end(), box->fragments.begin(), box->fragments.end());
      for (const auto& child : box->children) stack.push_back(child.get());
    }
    return all;
  };
  // Each change must give a new layout for the paragraph it touches, and the lines a tree laid out without a
  // cache gets; the untouched paragraph keeps its layout.
  struct Change {
    const char* what;
    double width;
    // A plain function pointer is enough because the lambdas capture nothing. Each change is
    // applied to the cached tree and to the fresh one, so both describe the same content.
    void (*apply)(Box& root);
  };
  const Change changes[] = {
      {"nothing", 300, [](Box&) {}},
      {"the width", 200, [](Box&) {}},
      {"a font size", 300, [](Box& root) { root.children[1]->children[0]->children[0]->style.font_size = 30; }},
      {"a weight", 300, [](Box& root) { root.children[1]->children[0]->children[0]->style.font_weight = 700; }},
      {"a colour", 300, [](Box& root) { root.children[1]->children[0]->children[0]->style.color = 0xFFFF0000; }},
      {"a text", 300, [](Box& root) { root.children[1]->children[1]->text = " and other ones"; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Each change starts with a new cache, so no layout kept from an earlier case can be reused or
    // counted.
    TextLayoutCache cache;
    auto root = make_tree();
    LayOut(*root, 300, 600, &cache);
    // Reuse is judged by identity: the same PangoLayout pointer after the second pass means the
    // layout was kept. The old pointers are only compared, not followed, since the second pass may
    // release what they point to.
    PangoLayout* first_before = root->children[0]->lines->layout();
    PangoLayout* second_before = root->children[1]->lines->layout();
    change.apply(*root);
    LayOut(*root, change.width, 600, &cache);
    auto fresh = make_tree();
    change.apply(*fresh);
    LayOut(*fresh, change.width, 600);
    // Reuse must not change the outcome, so the lines have to match those of a tree laid out
    // without a cache.
    EXPECT_EQ(fragments_of(*root), fragments_of(*fresh));
    const bool untouched = std::string(change.what) == "nothing";
    const bool all_touched = std::string(change.what) == "the width";
    // The first paragraph is affected only by the width, while the second is affected by each
    // change except "nothing".
    EXPECT_EQ(root->children[0]->lines->layout() == first_before, !all_touched);
    EXPECT_EQ(root->children[1]->lines->layout() == second_before, untouched);
    // What the last layout did not use is gone: two paragraphs, two layouts.
    EXPECT_EQ(cache.size(), 2u);
  }
}

TEST(LayoutTest, DeepAndHugeTreesFinish) {
  // The deepest tree a builder makes, each level a flex container measured and placed.
  Style nested = BlockStyle();
  nested.display = Display::kFlex;
  nested.flex_direction = FlexDirection::kColumn;
  nested.padding[kLeft] = Length::Px(1);
  auto root = Block(nested);
  Box* level = root.get();
  // The loop adds kMaxDepth - 2 containers below the root, which makes kMaxDepth - 1 with it. Each
  // has one pixel of left padding, so the leaf ends up at x = kMaxDepth - 1. Measuring a child
  // more than once per level would double the work at each step and might not finish at this
  // depth.
  for (int i = 1; i < Box::kMaxDepth - 1; ++i) level = &level->AppendChild(Block(nested));
  Box& leaf = level->AppendChild(Block());
  AddText(leaf, "deep");
  LayOut(*root, 800, 600);
  EXPECT_EQ(leaf.x, Box::kMaxDepth - 1);
  EXPECT_GT(root->height, 10);

  // A font size of a million pixels lays out and paints without taking the process down.
  auto big = Block();
  // Set before the text is added, because the text box copies the font size when it is created.
  big->style.font_size = 1e6f;
  AddText(*big, "Huge");
  LayOut(*big, 800, 600);
  gfx::Canvas canvas(gfx::Size(100, 100));
  PaintBoxTree(canvas.cairo_context(), *big);
  EXPECT_GT(big->height, 1000);
}

}  // namespace
}  // namespace layout
