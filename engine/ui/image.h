#pragma once

// The toolkit's image value: a multi-scale image, or scale-1 PNG bytes that are decoded when first needed.
// Copies share everything, so a copy is cheap and sees representations added through any other copy.
//
//   gfx::Image icon = gfx::Image::CreateFrom1xPNGBytes(bytes);   // not decoded yet
//   scoped_refptr<base::RefCountedBytes> png = icon.As1xPNGBytes();   // the very bytes it was made from
//   gfx::MultiScaleImage reps = icon.AsMultiScaleImage();         // decoded now, once for all copies
//
// Copies may travel between threads; the lazy decode and encode are locked.

#include <memory>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/ui/gfx/multi_scale_image.h"

namespace gfx {

class Image {
 public:
  // An empty image.
  Image();
  explicit Image(const MultiScaleImage& image);
  Image(const Image&);
  Image& operator=(const Image&);
  ~Image();

  // Null or empty bytes make an empty image. The bytes are not decoded here.
  static Image CreateFrom1xPNGBytes(scoped_refptr<base::RefCountedBytes> png);

  // No representation, and no bytes that might decode to one.
  bool IsEmpty() const;
  // Whether the image holds a multi-scale image (an empty one counts when the image was made from it).
  bool HasMultiScaleImage() const;
  // The representations; PNG bytes that do not decode give an empty multi-scale image.
  MultiScaleImage AsMultiScaleImage() const;
  // The bytes it was made from, else the representation serving scale 1 encoded afresh; null when there is
  // none or it does not encode.
  scoped_refptr<base::RefCountedBytes> As1xPNGBytes() const;
  // Device-independent size of the representation serving scale 1.
  int Width() const;
  int Height() const;

 private:
  struct Storage;

  std::shared_ptr<Storage> storage_;
};

}  // namespace gfx
