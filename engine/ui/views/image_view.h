#pragma once

// A view that shows one image. Its preferred size is the image's size in pixels (0 x 0 without an image) plus
// the view's insets; the image is drawn centred in the view's bounds.

#include "engine/ui/gfx/size.h"
#include "engine/ui/image.h"
#include "engine/ui/views/view.h"

namespace views {

class ImageView : public View {
 public:
  ImageView();
  ~ImageView() override;

  // Replaces the image shown; the ancestors lay out again when the preferred size changes.
  void SetImage(const gfx::Image& image);
  const gfx::Image& GetImage() const { return image_; }
  // The image's size in pixels; 0 x 0 for an empty image or bytes that are not a PNG.
  const gfx::Size& GetImageSize() const { return image_size_; }

 private:
  gfx::Image image_;
  gfx::Size image_size_;
};

}  // namespace views
