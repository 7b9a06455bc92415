/*
 * Builds and queries the box tree. AppendChild links parent and child, the predicates sort boxes
 * into inline-level, out-of-flow and line-holding ones, and the three rectangle getters step
 * inward from the border box to the content box. The getters read geometry that layout has
 * written, so their results count only after a layout. SameBoxTrees compares two trees by their
 * inputs, and InheritedStyle seeds the style of a box that has none of its own.
 */
#include "engine/ui/layout/box.h"

#include <utility>
#include <vector>

#include "engine/ui/layout/inline_content.h"

namespace layout {

Box::Box(Kind kind, Style style, std::string text) : kind(kind), style(std::move(style)), text(std::move(text)) {}

// Defined here because the header only declares InlineContent, and destroying the lines pointer
// needs the complete type.
Box::~Box() = default;

Box& Box::AppendChild(std::unique_ptr<Box> child) {
  // The parent is set first because child is null once it has been moved. The returned reference
  // outlives later appends, since the vector moves pointers and not boxes.
  child->parent = this;
  children.push_back(std::move(child));
  return *children.back();
}

bool Box::IsInlineLevel() const {
  // Text and line breaks are inline-level whatever their style says, so this comes before the
  // position and float tests.
  if (kind == Kind::kText || kind == Kind::kLineBreak) return true;
  if (IsOutOfFlow()) return false;
  return style.float_ == Float::kNone && (style.display == Display::kInline || style.display == Display::kInlineBlock ||
                                          style.display == Display::kInlineFlex);
}

bool Box::IsOutOfFlow() const { return style.position == Position::kAbsolute || style.position == Position::kFixed; }

bool Box::HoldsInlineContent() const {
  if (kind != Kind::kElement && kind != Kind::kAnonymous) return false;
  if (style.display == Display::kFlex || style.display == Display::kInlineFlex) return false;
  for (const auto& child : children) {
    if (child->IsInlineLevel()) return true;
  }
  return false;
}

gfx::RectF Box::BorderBox() const {
  return gfx::RectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                    static_cast<float>(height));
}

gfx::RectF Box::PaddingBox() const {
  return gfx::RectF(static_cast<float>(x + border[kLeft]), static_cast<float>(y + border[kTop]),
                    static_cast<float>(width - border[kLeft] - border[kRight]),
                    static_cast<float>(height - border[kTop] - border[kBottom]));
}

gfx::RectF Box::ContentBox() const {
  // With x 10, width 100, borders of 2 and padding of 5, the padding box starts at 12 and is 96
  // wide, and the content box starts at 17 and is 86 wide.
  const gfx::RectF padding_box = PaddingBox();
  return gfx::RectF(padding_box.x() + static_cast<float>(padding[kLeft]),
                    padding_box.y() + static_cast<float>(padding[kTop]),
                    padding_box.width() - static_cast<float>(padding[kLeft] + padding[kRight]),
                    padding_box.height() - static_cast<float>(padding[kTop] + padding[kBottom]));
}

bool SameBoxTrees(const Box& a, const Box& b) {
  // An explicit stack replaces recursion, so depth costs heap and not call stack.
  std::vector<std::pair<const Box*, const Box*>> pairs{{&a, &b}};
  while (!pairs.empty()) {
    const auto [left, right] = pairs.back();
    pairs.pop_back();
    const bool same_image =
        left->image == right->image || (left->image && right->image && *left->image == *right->image);
    // The child counts must match before the loop below, which indexes the right box's children by
    // the left box's count.
    if (left->kind != right->kind || left->node_id != right->node_id || left->text != right->text ||
        !(left->style == right->style) || left->children.size() != right->children.size() || !same_image ||
        left->scroll_left != right->scroll_left || left->scroll_top != right->scroll_top) {
      return false;
    }
    for (size_t i = 0; i < left->children.size(); ++i)
      pairs.push_back({left->children[i].get(), right->children[i].get()});
  }
  return true;
}

Style InheritedStyle(const Style& parent) {
  // Everything not copied below keeps the value of a fresh Style.
  Style style;
  style.color = parent.color;
  style.font_family = parent.font_family;
  style.font_size = parent.font_size;
  style.font_weight = parent.font_weight;
  style.italic = parent.italic;
  style.line_height = parent.line_height;
  style.text_align = parent.text_align;
  style.list_style_type = parent.list_style_type;
  style.list_style_position = parent.list_style_position;
  style.white_space = parent.white_space;
  style.visible = parent.visible;
  style.underline = parent.underline;
  style.line_through = parent.line_through;
  return style;
}

}  // namespace layout
