#pragma once

// An image as the toolkit hands it out: its PNG encoding at scale 1. Copies share the bytes.

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/ref_counted_memory.h"

namespace gfx {

class Image {
 public:
  // An empty image.
  Image();
  Image(const Image&);
  Image& operator=(const Image&);
  ~Image();

  // Null or empty bytes make an empty image. The bytes are not decoded here.
  static Image CreateFrom1xPNGBytes(scoped_refptr<base::RefCountedBytes> png);

  bool IsEmpty() const;
  // Null for an empty image.
  scoped_refptr<base::RefCountedBytes> As1xPNGBytes() const { return png_; }

 private:
  scoped_refptr<base::RefCountedBytes> png_;
};

}  // namespace gfx
