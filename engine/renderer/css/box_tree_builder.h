#pragma once

// The box tree of a document (layout/box.h) from its elements and their computed styles: a box per rendered
// element (display: none leaves out the whole subtree), one per text node, one per <br>; form controls show
// their value; inline runs beside blocks are wrapped in anonymous blocks and a flex container's items are
// blockified; HTML tables lay their rows out as rows of equal cells. The root's background (else the body's)
// moves to the canvas, as a browser draws it.
//
//   css::BoxTree tree = css::BuildBoxTree(document, resolver, css::MatchContext{});
//   layout::LayOut(*tree.root, 800, 600);
//   tree.elements[box.node_id]   // the element a box stands for

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/renderer/css/selector_matcher.h"
#include "engine/renderer/css/style_resolver.h"
#include "engine/renderer/dom/document.h"
#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/layout/box.h"

namespace css {

struct BoxTree {
  // Null for a document without a document element, or one that displays nothing.
  std::shared_ptr<layout::Box> root;
  // By box node_id.
  std::vector<const dom::Node*> elements;
  // ARGB; 0 when neither the root nor the body has a background.
  uint32_t canvas_background = 0;
};

// The pixels a replaced element (img, canvas) shows now, null for none; `width` and `height` its natural size
// in CSS pixels (a canvas's even without pixels).
struct ReplacedContent {
  std::shared_ptr<const gfx::Bitmap> pixels;
  int width = 0;
  int height = 0;
};
using ReplacedContentOf = std::function<ReplacedContent(const dom::Node& element)>;

// Without `replaced`, images and canvases are empty boxes of their natural size as their attributes give it.
BoxTree BuildBoxTree(const dom::Document& document, const StyleResolver& resolver, const MatchContext& context,
                     const ReplacedContentOf& replaced = nullptr);

}  // namespace css
