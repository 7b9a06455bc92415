#pragma once

// Derived multi-scale images: every representation resized or cut at its own scale. The source is left as
// it is; the result shares nothing with it.
//
//   gfx::MultiScaleImage small = gfx::ResizeMultiScaleImage(image, gfx::Size(50, 25), gfx::ResizeQuality::kBest);
//   gfx::MultiScaleImage part = gfx::SubsetMultiScaleImage(image, gfx::Rect(10, 10, 20, 20));

#include "engine/ui/gfx/bitmap_resize.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/gfx/size.h"

namespace gfx {

// `size` in device-independent units; a representation at scale s becomes round(size x s) pixels. A
// representation that cannot be resized (a zero side, a target beyond the bitmap limits) is left out.
MultiScaleImage ResizeMultiScaleImage(const MultiScaleImage& image, const Size& size, ResizeQuality quality);

// `rect` in device-independent units, clipped to the image; a representation at scale s gives the pixels of
// the rectangle scaled by s (outer edges rounded outwards). An empty intersection gives an empty image.
MultiScaleImage SubsetMultiScaleImage(const MultiScaleImage& image, const Rect& rect);

}  // namespace gfx
