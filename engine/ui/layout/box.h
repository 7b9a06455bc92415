#pragma once

// The box tree a document is laid out and painted from: one box per rendered element, one per run of text,
// one per forced line break, and the anonymous blocks that wrap inline content beside blocks. Whoever builds
// it (the renderer's cascade) gives every box its computed style; layout (layout.h) fills in the geometry.
//
//   auto root = std::make_unique<layout::Box>(layout::Box::Kind::kElement, html_style);
//   root->AppendChild(std::make_unique<layout::Box>(layout::Box::Kind::kText, text_style, "Hello"));
//   layout::LayOut(*root, 800, 600);
//   root->children[0]->fragments   // where the text went
//
// A block container holds either block-level children only or inline-level ones only (the builder wraps
// inline runs beside blocks in anonymous blocks); a flex container's children are its items. Trees are at
// most kMaxDepth deep, so that neither layout nor painting recurses without bound.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/rect_f.h"
#include "engine/ui/layout/style.h"

namespace layout {

class InlineContent;

struct Box {
  // Deeper elements are not rendered, as a browser stops nesting them when it parses.
  static constexpr int kMaxDepth = 512;

  enum class Kind : uint8_t { kElement, kText, kLineBreak, kAnonymous };

  Box(Kind kind, Style style, std::string text = {});
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  ~Box();

  Box& AppendChild(std::unique_ptr<Box> child);
  bool IsInlineLevel() const;
  bool IsOutOfFlow() const;
  // Whether the box lays its children out in lines rather than as blocks or flex items.
  bool HoldsInlineContent() const;
  // The border box, in document coordinates.
  gfx::RectF BorderBox() const;
  gfx::RectF PaddingBox() const;
  gfx::RectF ContentBox() const;

  const Kind kind;
  Style style;
  // Text boxes: their characters as written (white space is processed by the line breaker).
  std::string text;
  // A list item's marker drawn outside its content box, left of its first line ("1. ", "\u2022 "); empty
  // for every other box and for markers that stand inside, as text of the item.
  std::string marker;
  // Who the box stands for (the builder's number for its element); -1 for none.
  int node_id = -1;
  Box* parent = nullptr;
  std::vector<std::unique_ptr<Box>> children;
  // Scrolled boxes: how far their content is moved up and to the left.
  double scroll_left = 0, scroll_top = 0;

  // The geometry layout computes, in CSS pixels. x and y are the border box's top left corner in document
  // coordinates; inline boxes and text have their line fragments instead (and their union as the border box).
  double x = 0, y = 0, width = 0, height = 0;
  std::array<double, 4> margin = {0, 0, 0, 0};
  std::array<double, 4> border = {0, 0, 0, 0};
  std::array<double, 4> padding = {0, 0, 0, 0};
  std::vector<gfx::RectF> fragments;
  // Out-of-flow boxes: where they would have stood in the flow, from their parent's border box.
  double static_x = 0, static_y = 0;
  // How far the content reaches from the padding box's origin (scrollWidth, scrollHeight).
  double scroll_width = 0, scroll_height = 0;
  // Replaced elements (an image, a canvas): the pixels drawn into the content box, null for none (yet). Their
  // natural size is in the style's width and height when the author gave none.
  std::shared_ptr<const gfx::Bitmap> image;
  // Boxes holding inline content keep their laid-out lines for painting.
  std::unique_ptr<InlineContent> lines;

  // What layout remembers between the calls of one pass, so that a box laid out twice into the same space
  // (a flex item measured, then placed) is not laid out again. Layout's own.
  struct LayoutMemo {
    uint32_t pass = 0;
    double width = 0, height = 0, forced_width = 0, forced_height = 0;
    bool shrink_to_fit = false;
    double margin_top = 0, margin_bottom = 0;
    uint32_t intrinsic_pass = 0;
    double intrinsic_min = 0, intrinsic_max = 0;
  } memo;
};

// Whether the two trees have the same boxes with the same styles, texts, pixels and scroll offsets (their
// geometry aside).
bool SameBoxTrees(const Box& a, const Box& b);

// What an anonymous box or a text run takes from its parent: the inherited properties, the others initial.
Style InheritedStyle(const Style& parent);

}  // namespace layout
