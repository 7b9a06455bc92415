#include "engine/ui/image.h"

#include <utility>

namespace gfx {

Image::Image() = default;
Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;
Image::~Image() = default;

Image Image::CreateFrom1xPNGBytes(scoped_refptr<base::RefCountedBytes> png) {
  Image image;
  if (png && png->size() > 0) image.png_ = std::move(png);
  return image;
}

bool Image::IsEmpty() const { return !png_; }

}  // namespace gfx
