#pragma once

// Resampling of 32-bit premultiplied bitmaps, at three levels of quality:
//
//   kGood     bilinear
//   kBetter   separable convolution with a cubic kernel
//   kBest     separable convolution with a Lanczos-3 kernel
//
//   std::optional<gfx::Bitmap> small = gfx::ResizeBitmap(photo, 800, 600, gfx::ResizeQuality::kBest);
//
// Edges repeat their outermost pixels, so a resized image does not darken towards its border.

#include <cstdint>
#include <optional>

#include "engine/ui/gfx/bitmap.h"

namespace gfx {

enum class ResizeQuality { kGood, kBetter, kBest };

// Nullopt for an empty or 8-bit source, a zero target side, or a target beyond the bitmap limits.
std::optional<Bitmap> ResizeBitmap(const Bitmap& source, uint32_t width, uint32_t height, ResizeQuality quality);

}  // namespace gfx
