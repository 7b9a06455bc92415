/*
 * Turns a styled document into the box tree that layout works on. BuildBoxTree walks the nodes
 * with an explicit stack, computes each element's style against its parent box's, and appends
 * boxes in document order, recording element boxes in `made`. Only when the tree is complete does
 * FixUpChildren go over them, because wrapping inline runs and dropping white space depends on all
 * the siblings. The canvas background is settled last. `tree.elements` holds raw node pointers,
 * indexed by `node_id`, so the document must outlive their use.
 */
#include "engine/renderer/css/box_tree_builder.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/ui/layout/list_marker.h"

namespace css {

namespace {

using layout::Box;
using layout::Display;

// True for empty text too; pre and pre-wrap text counts as content, and so does a line break.
bool IsCollapsibleWhitespace(const Box& box) {
  if (box.kind != Box::Kind::kText) return false;
  if (box.style.white_space == layout::WhiteSpace::kPre || box.style.white_space == layout::WhiteSpace::kPreWrap) {
    return false;
  }
  return box.text.find_first_not_of(" \t\n\r\f") == std::string::npos;
}

bool IsFlex(const Box& box) { return box.style.display == Display::kFlex || box.style.display == Display::kInlineFlex; }

// A flex item's display as its container makes it: block-level.
void Blockify(layout::Style& style) {
  if (style.display == Display::kInline || style.display == Display::kInlineBlock) style.display = Display::kBlock;
  if (style.display == Display::kInlineFlex) style.display = Display::kFlex;
}

// The text a form control shows.
std::string ControlText(const dom::Node& element) {
  if (element.IsHtmlElement("input")) {
    const std::string* type = element.GetAttribute("type");
    if (type && (*type == "checkbox" || *type == "radio")) return {};
    const std::string* value = element.GetAttribute("value");
    // An empty value counts as none and falls through to the button label or the placeholder.
    if (value && !value->empty()) return *value;
    if (type && *type == "submit") return "Submit";
    if (type && *type == "reset") return "Reset";
    const std::string* placeholder = element.GetAttribute("placeholder");
    return placeholder ? *placeholder : std::string();
  }
  if (element.IsHtmlElement("select")) {
    for (const dom::Node* child = element.first_child(); child; child = child->next_sibling()) {
      if (child->IsHtmlElement("option")) return child->TextContent();
    }
  }
  return {};
}

// Children as the formatting context of `box` takes them.
void FixUpChildren(Box& box) {
  if (box.kind == Box::Kind::kText || box.kind == Box::Kind::kLineBreak) return;
  std::vector<std::unique_ptr<Box>> children = std::move(box.children);
  box.children.clear();
  if (IsFlex(box)) {
    for (auto& child : children) {
      if (child->kind == Box::Kind::kText || child->kind == Box::Kind::kLineBreak) {
        // Without this, the white space between two items would become an item of its own.
        if (IsCollapsibleWhitespace(*child)) continue;
        layout::Style anonymous = layout::InheritedStyle(box.style);
        anonymous.display = Display::kBlock;
        auto wrapper = std::make_unique<Box>(Box::Kind::kAnonymous, anonymous);
        wrapper->AppendChild(std::move(child));
        box.AppendChild(std::move(wrapper));
        continue;
      }
      // `made` lists parents before their children, so this change is in place when the child's
      // own fix-up tests its display: an inline child of a flex container is a block by then and
      // can have its inline runs wrapped.
      if (!child->IsOutOfFlow()) Blockify(child->style);
      box.AppendChild(std::move(child));
    }
    return;
  }
  bool has_block = false;
  for (const auto& child : children) {
    if (!child->IsInlineLevel() && !child->IsOutOfFlow() && child->style.float_ == layout::Float::kNone) {
      has_block = true;
    }
  }
  if (!has_block || box.style.display == Display::kInline) {
    for (auto& child : children) box.AppendChild(std::move(child));
    return;
  }
  // Inline runs beside blocks go into anonymous blocks; white space between blocks goes.
  std::unique_ptr<Box> run;
  // Closes the current run. Given text, a span, a paragraph, white space and a paragraph, the
  // first two share one anonymous block and the white space forms a run that is dropped. The
  // wrappers are not in `made` and need no fix-up, as they hold inline-level children only.
  auto flush = [&] {
    if (!run) return;
    bool only_space = true;
    for (const auto& child : run->children) only_space = only_space && IsCollapsibleWhitespace(*child);
    if (!only_space) box.AppendChild(std::move(run));
    run.reset();
  };
  for (auto& child : children) {
    if (child->IsInlineLevel()) {
      if (!run) {
        layout::Style anonymous = layout::InheritedStyle(box.style);
        anonymous.display = Display::kBlock;
        run = std::make_unique<Box>(Box::Kind::kAnonymous, anonymous);
      }
      run->AppendChild(std::move(child));
      continue;
    }
    flush();
    box.AppendChild(std::move(child));
  }
  flush();
}

// A whole number of pixels an attribute gives; nullopt for none or one that does not parse.
std::optional<int> PixelAttribute(const dom::Node& element, std::string_view name) {
  const std::string* value = element.GetAttribute(name);
  if (!value) return std::nullopt;
  int pixels = 0;
  const char* end = value->data() + value->size();
  const char* start = value->data();
  while (start < end && (*start == ' ' || *start == '\t' || *start == '\n')) ++start;
  auto [stop, error] = std::from_chars(start, end, pixels);
  // Text after the digits is ignored, so "120px" gives 120; a negative or overflowing number
  // counts as absent.
  if (error != std::errc() || stop == start || pixels < 0) return std::nullopt;
  return pixels;
}

// An image's or a canvas's box: its pixels, and a size from its natural one where the style gives none (one
// side given keeps the natural aspect ratio); atomic in a line, as an inline block is.
void MakeReplaced(const dom::Node& element, const ReplacedContentOf& replaced, Box& box) {
  ReplacedContent content;
  if (replaced) content = replaced(element);
  if (element.IsHtmlElement("canvas")) {
    content.width = PixelAttribute(element, "width").value_or(300);
    content.height = PixelAttribute(element, "height").value_or(150);
  } else {
    if (std::optional<int> width = PixelAttribute(element, "width")) content.width = *width;
    if (std::optional<int> height = PixelAttribute(element, "height")) content.height = *height;
  }
  box.image = std::move(content.pixels);
  layout::Style& style = box.style;
  if (style.display == Display::kInline) style.display = Display::kInlineBlock;
  const bool auto_width = style.width.is_auto(), auto_height = style.height.is_auto();
  // Natural content of 400 by 200 has ratio 2: a style height of 100 px gives a width of 200, a
  // style width of 100 px a height of 50. The ratio is 0 when either side is 0, which keeps the
  // branches below from dividing by it.
  const double ratio = content.height > 0 ? static_cast<double>(content.width) / content.height : 0;
  if (auto_width && auto_height) {
    style.width = layout::Length::Px(static_cast<float>(content.width));
    style.height = layout::Length::Px(static_cast<float>(content.height));
  } else if (auto_width && style.height.unit == layout::Length::Unit::kPx && ratio > 0) {
    style.width = layout::Length::Px(static_cast<float>(style.height.value * ratio));
  } else if (auto_height && style.width.unit == layout::Length::Unit::kPx && ratio > 0) {
    style.height = layout::Length::Px(static_cast<float>(style.width.value / ratio));
  } else if (auto_height) {
    // Reached when the width is not in pixels or there is no ratio: the natural height stands in.
    // In the mirrored case an auto width stays auto.
    style.height = layout::Length::Px(static_cast<float>(content.height));
  }
}

// A list item's number: its own `value`, else one more than the item before it in its list, else the list's
// `start` (an <ol>'s), else 1.
int NextOrdinal(const dom::Node& item, std::unordered_map<const dom::Node*, int>& next_ordinals) {
  auto number_of = [](const std::string* text) -> std::optional<int> {
    if (!text) return std::nullopt;
    int value = 0;
    const char* begin = text->data();
    while (begin != text->data() + text->size() && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    const auto [end, error] = std::from_chars(begin, text->data() + text->size(), value);
    if (error != std::errc() || end == begin) return std::nullopt;
    return value;
  };
  const dom::Node* list = item.parent();
  auto next = next_ordinals.find(list);
  int ordinal = next != next_ordinals.end() ? next->second : 1;
  if (next == next_ordinals.end() && list && list->IsHtmlElement("ol")) {
    ordinal = number_of(list->GetAttribute("start")).value_or(1);
  }
  // A list with start 5 whose second item has value 9 numbers its items 5, 9, 10, since the stored
  // next number follows the one chosen here. Other elements shown as list items are counted too,
  // but their value attribute is not read.
  if (item.IsHtmlElement("li")) ordinal = number_of(item.GetAttribute("value")).value_or(ordinal);
  next_ordinals[list] = ordinal + 1;
  return ordinal;
}

}  // namespace

BoxTree BuildBoxTree(const dom::Document& document, const StyleResolver& resolver, const MatchContext& context,
                     const ReplacedContentOf& replaced) {
  BoxTree tree;
  const dom::Node* root_element = document.document_element();
  // Callers must expect a null root, both here and when the root element is not displayed.
  if (!root_element) return tree;
  layout::Style root_style = resolver.ComputeStyle(*root_element, nullptr, context);
  if (root_style.display == Display::kNone) return tree;
  // The root is a block whatever it says.
  root_style.display = Display::kBlock;
  tree.root = std::make_shared<Box>(Box::Kind::kElement, root_style);
  tree.root->node_id = 0;
  tree.elements.push_back(root_element);

  struct Entry {
    const dom::Node* node;
    Box* box;
    int depth;
  };
  // These pointers stay valid through the fix-ups, which move the owning unique_ptrs between
  // parents but not the boxes themselves.
  std::vector<Box*> made{tree.root.get()};
  // The number the next list item of each list (its parent element) takes.
  std::unordered_map<const dom::Node*, int> next_ordinals;
  std::vector<Entry> stack;
  auto push_children = [&](const dom::Node& node, Box* box, int depth) {
    // Pushed last to first so that the first child is popped first; both the order of the boxes
    // and the numbering of list items rely on it.
    for (const dom::Node* child = node.last_child(); child; child = child->previous_sibling()) {
      stack.push_back({child, box, depth + 1});
    }
  };
  push_children(*root_element, tree.root.get(), 0);
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    const dom::Node& node = *entry.node;
    Box& parent = *entry.box;
    // Nodes this deep are dropped with everything below them, which bounds the depth of the tree
    // for any code that recurses over it.
    if (entry.depth >= Box::kMaxDepth) continue;
    if (node.type() == dom::NodeType::kText) {
      if (!node.data().empty()) {
        parent.AppendChild(std::make_unique<Box>(Box::Kind::kText, layout::InheritedStyle(parent.style), node.data()));
      }
      continue;
    }
    if (!node.IsElement()) continue;
    layout::Style style = resolver.ComputeStyle(node, &parent.style, context);
    // The children are not pushed, so the whole subtree goes, and a hidden list item uses up no
    // number.
    if (style.display == Display::kNone) continue;
    if (node.IsHtmlElement("br")) {
      parent.AppendChild(std::make_unique<Box>(Box::Kind::kLineBreak, layout::InheritedStyle(parent.style)));
      continue;
    }
    std::string marker;
    // The marker has to be made before the display is rewritten below, where kListItem becomes
    // kBlock.
    if (style.display == Display::kListItem) {
      marker = layout::ListMarkerText(style.list_style_type, NextOrdinal(node, next_ordinals));
    }
    // Tables: rows of equal cells until table layout is built.
    if (style.display == Display::kTableRow) {
      style.display = Display::kFlex;
    } else if (style.display == Display::kTableCell) {
      style.display = Display::kBlock;
      // Equal growth from a zero basis shares out the row without regard to how much each cell
      // holds.
      style.flex_grow = 1;
      style.flex_basis = layout::Length::Px(0);
    } else if (style.display == Display::kTable || style.display == Display::kTableRowGroup ||
               style.display == Display::kListItem) {
      style.display = Display::kBlock;
    }
    Box& box = parent.AppendChild(std::make_unique<Box>(Box::Kind::kElement, std::move(style)));
    box.node_id = static_cast<int>(tree.elements.size());
    tree.elements.push_back(&node);
    made.push_back(&box);
    if (!marker.empty()) {
      // The element's children are pushed further down, so an inside marker becomes the first text
      // in the box and flows with the rest.
      if (box.style.list_style_position == layout::ListStylePosition::kInside) {
        box.AppendChild(std::make_unique<Box>(Box::Kind::kText, layout::InheritedStyle(box.style), std::move(marker)));
      } else {
        box.marker = std::move(marker);
      }
    }
    // Leaving early keeps the element's children out of the tree, such as the fallback content
    // inside a canvas.
    if (node.IsHtmlElement("img") || node.IsHtmlElement("canvas")) {
      MakeReplaced(node, replaced, box);
      continue;
    }
    if (node.IsHtmlElement("input") || node.IsHtmlElement("select")) {
      std::string text = ControlText(node);
      if (!text.empty())
        box.AppendChild(std::make_unique<Box>(Box::Kind::kText, layout::InheritedStyle(box.style), text));
      continue;
    }
    push_children(node, &box, entry.depth);
  }
  // Children before parents would do as well; each box's fix-up only looks at its own children.
  for (Box* box : made) FixUpChildren(*box);

  // The canvas takes the root's background, else the body's.
  Box* painted = tree.root.get();
  // The top byte is alpha, so even a faint root background wins over the body's. With a
  // transparent root and no body box among its children, the canvas stays transparent. The
  // `node_id` test below keeps boxes without an element from indexing `tree.elements`.
  if (!(painted->style.background_color >> 24)) {
    for (const auto& child : tree.root->children) {
      if (child->node_id >= 0 && tree.elements[static_cast<size_t>(child->node_id)]->IsHtmlElement("body")) {
        painted = child.get();
        break;
      }
    }
  }
  tree.canvas_background = painted->style.background_color;
  // Cleared so that the box does not paint the same background again over the canvas, which would
  // show when it is translucent.
  painted->style.background_color = 0;
  return tree;
}

}  // namespace css
