#pragma once

// A frame's document as styled and laid out: the cascade of the user-agent sheet, the document's style
// elements and the sheets inserted into it (linked ones among them), the box tree, and its layout at the
// view's size. Scripts ask it (getComputedStyle, the geometry members, elementFromPoint, matchMedia) and the
// main process paints the box tree it builds, so both see the same page.
//
//   web::FrameLayout& layout = frame.layout();
//   const layout::Box* box = layout.BoxOf(element);   // laid out now if anything changed since the last answer
//
// Everything is derived again on the first question after the document's nodes, its sheets, the focus or the
// viewport changed, so a script that changes a style and reads a geometry gets the new layout, and one that
// reads many geometries in a row pays for one layout. The parsed sheets and their cascade are kept while the
// sheets' texts and the media stay the same.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/renderer/css/box_tree_builder.h"
#include "engine/renderer/css/media_query.h"
#include "engine/renderer/css/style_resolver.h"
#include "engine/renderer/dom/node.h"
#include "engine/ui/gfx/rect_f.h"
#include "engine/ui/layout/box.h"
#include "engine/ui/layout/text_layout_cache.h"

namespace web {

class Frame;

class FrameLayout {
 public:
  // The view the document is laid out for, in CSS pixels; a page nobody shows keeps the default.
  struct Viewport {
    double width = 800;
    double height = 600;
    // Device pixels per CSS pixel.
    double device_scale = 1;
    bool operator==(const Viewport&) const = default;
  };

  explicit FrameLayout(Frame& frame);
  FrameLayout(const FrameLayout&) = delete;
  FrameLayout& operator=(const FrameLayout&) = delete;
  ~FrameLayout();

  // Drops what was derived from the document (before the frame's document is replaced); the viewport stays.
  void ForgetDocument();

  // A size that is not positive and finite leaves the viewport as it is; false when nothing changed.
  bool SetViewport(const Viewport& viewport);
  const Viewport& viewport() const { return viewport_; }
  // Whether the system asks pages for dark colours (prefers-color-scheme).
  void SetDarkColorScheme(bool dark);
  // What media queries (in sheets and from matchMedia) are evaluated against.
  css::MediaEnvironment Media() const;

  // The box tree laid out at the viewport, up to date, with what its canvases show now; its root is null for a
  // document that shows nothing.
  const css::BoxTree& Boxes();
  // The element's box (an inline element broken over lines has one box with a fragment per line); null for a
  // node without one (not an element, not in the document, display: none, or inside such an element).
  const layout::Box* BoxOf(const dom::Node& element);
  // The element's computed style, also for an element without a box; nullopt for a node that is not an
  // element of the document's tree.
  std::optional<layout::Style> ComputedStyleOf(const dom::Node& element);
  // The element drawn topmost at the viewport point: the document element where only the canvas is there;
  // null outside the viewport or for a document without boxes.
  const dom::Node* ElementAt(double x, double y);
  // The border box of `box` as the viewport shows it: moved by the scroll offsets of the boxes around it.
  gfx::RectF ViewportRectOf(const layout::Box& box) const;
  // The element a box stands for (anonymous boxes and text stand for their nearest element's); null for none.
  const dom::Node* ElementOf(const layout::Box& box) const;

  // How far the element's content is scrolled (scrollLeft, scrollTop): kept across layouts, clamped to what
  // the box can scroll.
  std::pair<double, double> ScrollOffsetOf(const dom::Node& element);
  void SetScrollOffset(const dom::Node& element, double left, double top);

 private:
  struct SheetText {
    std::string text;
    css::CascadeOrigin origin;
    bool operator==(const SheetText&) const = default;
  };
  // What the layout was derived from; another key means deriving it again.
  struct Key {
    const dom::Document* document = nullptr;
    uint64_t changes = 0;
    const dom::Node* focused = nullptr;
    Viewport viewport;
    bool dark = false;
    std::vector<std::string> inserted_keys;
    bool operator==(const Key&) const = default;
  };

  Key CurrentKey() const;
  std::vector<SheetText> CurrentSheets() const;
  void Update();
  css::MatchContext MatchContext() const;
  void ApplyScrollOffsets();
  css::ReplacedContent ReplacedContentOf(const dom::Node& element);

  Frame& frame_;
  Viewport viewport_;
  bool dark_ = false;
  std::optional<Key> key_;
  std::vector<SheetText> sheet_texts_;
  // The viewport and colour scheme the resolver's media queries were evaluated for.
  Viewport resolver_viewport_;
  bool resolver_dark_ = false;
  std::unique_ptr<css::StyleResolver> resolver_;
  css::BoxTree tree_;
  // What stays of the tree's text between its layouts.
  layout::TextLayoutCache text_layouts_;
  std::unordered_map<const dom::Node*, layout::Box*> boxes_;
  std::vector<std::pair<const dom::Node*, layout::Box*>> canvas_boxes_;
  std::unordered_map<const dom::Node*, layout::Style> computed_;
  std::unordered_map<const dom::Node*, std::pair<double, double>> scroll_offsets_;
};

}  // namespace web
