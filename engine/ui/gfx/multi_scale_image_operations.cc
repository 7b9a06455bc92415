/*
 * Derives a new image from a multi-scale one by handling each representation at its own scale, in
 * pixels. Both functions loop over the representations, turn sizes or edges in device-independent
 * units into pixel counts, build a new bitmap and add it to the result under the same scale. A
 * representation that yields no bitmap is skipped while the others go on, so the result can hold
 * fewer of them than the source, or none.
 */
#include "engine/ui/gfx/multi_scale_image_operations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {
namespace {

// round(value x scale) as a pixel count; 0 for anything that is not a positive count within 32 bits.
uint32_t ScaledPixels(int value, float scale) {
  const double pixels = std::round(static_cast<double>(value) * scale);
  // Written as a negation so that NaN, which fails each comparison, also ends up as 0.
  if (!(pixels > 0)) return 0;
  // Capped before the cast, since converting a double beyond the range of uint32_t is undefined.
  // In range, 25 at scale 1.5 is 37.5 and gives 38.
  return pixels >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(pixels);
}

}  // namespace

MultiScaleImage ResizeMultiScaleImage(const MultiScaleImage& image, const Size& size, ResizeQuality quality) {
  MultiScaleImage result;
  for (const ImageRep& rep : image.image_reps()) {
    const uint32_t width = ScaledPixels(size.width(), rep.scale());
    const uint32_t height = ScaledPixels(size.height(), rep.scale());
    std::optional<Bitmap> resized = ResizeBitmap(rep.bitmap(), width, height, quality);
    if (resized) result.AddRepresentation(ImageRep(std::move(*resized), rep.scale()));
  }
  return result;
}

MultiScaleImage SubsetMultiScaleImage(const MultiScaleImage& image, const Rect& rect) {
  MultiScaleImage result;
  for (const ImageRep& rep : image.image_reps()) {
    const Bitmap& source = rep.bitmap();
    // In pixels, in 64 bits: a rectangle near the 32-bit edges times a scale overflows int.
    const double scale = rep.scale();
    const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(std::floor(rect.x() * scale)));
    const int64_t top = std::max<int64_t>(0, static_cast<int64_t>(std::floor(rect.y() * scale)));
    const int64_t right =
        std::min<int64_t>(source.width(), static_cast<int64_t>(std::ceil(static_cast<double>(rect.right()) * scale)));
    const int64_t bottom =
        std::min<int64_t>(source.height(), static_cast<int64_t>(std::ceil(static_cast<double>(rect.bottom()) * scale)));
    // Must come before the casts below: a negative difference would wrap to a huge unsigned size.
    if (right <= left || bottom <= top) continue;
    std::optional<Bitmap> part =
        Bitmap::Allocate(static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top), source.color_type(),
                         source.alpha_type());
    if (!part) continue;
    const size_t bytes_per_pixel = Bitmap::BytesPerPixel(source.color_type());
    for (int64_t y = top; y < bottom; ++y) {
      // Rows in the part count from 0 and in the source from top, each stepped by its own bitmap's
      // row_bytes.
      std::memcpy(part->pixels().data() + static_cast<size_t>(y - top) * part->row_bytes(),
                  source.pixels().data() + static_cast<size_t>(y) * source.row_bytes() + left * bytes_per_pixel,
                  part->row_bytes());
    }
    result.AddRepresentation(ImageRep(std::move(*part), rep.scale()));
  }
  return result;
}

}  // namespace gfx
