#pragma once

// The sub-resources a document's elements load besides scripts: images and style sheets. Each load goes
// through the frame's loader (subresource_loader.h), so through the frame's URL-loader factory, and delays the
// document's load event until it ends. An image is decoded whole by the frame's client: it then has its
// natural size and its element hears `load`; one that does not load or decode hears `error`. A style sheet's
// text, with the sheets it imports (@import, resolved against the sheet, each once) ahead of it, goes to the
// frame's style-sheet list as an author sheet. Element events go through the element's dispatchEvent in the
// main world, or to its `on...` handler where the element has none yet.

#include <map>
#include <memory>
#include <string>

#include "engine/ui/gfx/bitmap.h"

namespace dom {
class Node;
}

namespace web {

class Frame;

enum class ImageState { kLoading, kLoaded, kBroken };

struct ImageInfo {
  ImageState state = ImageState::kLoading;
  int natural_width = 0;
  int natural_height = 0;
  // The decoded pixels, once loaded; shared with the box tree that paints them.
  std::shared_ptr<const gfx::Bitmap> pixels;
  // Which of the element's loads this is: an answer for an older src is dropped.
  int generation = 0;
};

// The images of a frame's current document, by element.
class DocumentImages {
 public:
  ImageInfo* Find(const dom::Node& image);
  ImageInfo& Start(const dom::Node& image);
  void Clear() { images_.clear(); }

 private:
  std::map<const dom::Node*, ImageInfo> images_;
};

// An img element's src was parsed or set: it loads (again).
void StartImageLoad(Frame& frame, dom::Node& image);
// A link element whose rel lists "stylesheet" was parsed.
void StartStyleSheetLoad(Frame& frame, dom::Node& link);
// `type` ("load", "error") at `element`, in the frame's main world.
void DispatchElementEvent(Frame& frame, dom::Node& element, const std::string& type);
// Whether a link element's rel lists "stylesheet".
bool IsStyleSheetLink(const dom::Node& element);

}  // namespace web
