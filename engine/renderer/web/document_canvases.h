#pragma once

// The 2D contexts of a document's <canvas> elements, made by the first getContext('2d') of each and kept
// while the document is (a canvas removed from the tree keeps its pixels, as a script may put it back).

#include <memory>
#include <unordered_map>

#include "engine/renderer/web/canvas_context_2d.h"

namespace dom {
class Node;
}

namespace web {

class DocumentCanvases {
 public:
  // Null for a canvas whose context was never asked for.
  CanvasContext2D* Find(const dom::Node& canvas) const;
  // The canvas's context, made at the given size when it has none.
  CanvasContext2D& GetOrCreate(const dom::Node& canvas, int width, int height);
  void Clear() { canvases_.clear(); }

 private:
  std::unordered_map<const dom::Node*, std::unique_ptr<CanvasContext2D>> canvases_;
};

}  // namespace web
