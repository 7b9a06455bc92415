/*
 * Keeps one 2D context per canvas node, keyed by the node's address; GetOrCreate makes it on first
 * use and ignores the size after that.
 */
#include "engine/renderer/web/document_canvases.h"

namespace web {

CanvasContext2D* DocumentCanvases::Find(const dom::Node& canvas) const {
  auto it = canvases_.find(&canvas);
  return it == canvases_.end() ? nullptr : it->second.get();
}

CanvasContext2D& DocumentCanvases::GetOrCreate(const dom::Node& canvas, int width, int height) {
  std::unique_ptr<CanvasContext2D>& context = canvases_[&canvas];
  if (!context) context = std::make_unique<CanvasContext2D>(width, height);
  return *context;
}

}  // namespace web
