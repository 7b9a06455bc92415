#include "engine/ui/gfx/bitmap_resize.h"

#include <pixman.h>

#include <cstdlib>

namespace gfx {
namespace {

// Premultiplied pixels in memory order B, G, R, A (kBgra8888) are pixman's a8r8g8b8 on a little-endian
// machine; kRgba8888 is its a8b8g8r8.
pixman_format_code_t PixmanFormat(ColorType color_type) {
  return color_type == ColorType::kRgba8888 ? PIXMAN_a8b8g8r8 : PIXMAN_a8r8g8b8;
}

pixman_image_t* WrapBitmap(const Bitmap& bitmap, uint8_t* pixels) {
  return pixman_image_create_bits_no_clear(PixmanFormat(bitmap.color_type()), static_cast<int>(bitmap.width()),
                                           static_cast<int>(bitmap.height()), reinterpret_cast<uint32_t*>(pixels),
                                           static_cast<int>(bitmap.row_bytes()));
}

// Source pixels per target pixel, along one axis.
double Ratio(uint32_t source, uint32_t target) { return static_cast<double>(source) / target; }

bool SetFilter(pixman_image_t* image, ResizeQuality quality, double ratio_x, double ratio_y) {
  if (quality == ResizeQuality::kGood) return pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  const pixman_kernel_t kernel = quality == ResizeQuality::kBetter ? PIXMAN_KERNEL_CUBIC : PIXMAN_KERNEL_LANCZOS3;
  // Shrinking filters the source with the kernel stretched over the pixels that fall into one target pixel;
  // enlarging interpolates between source pixels with it.
  const pixman_kernel_t reconstruct_x = ratio_x > 1 ? PIXMAN_KERNEL_IMPULSE : kernel;
  const pixman_kernel_t sample_x = ratio_x > 1 ? kernel : PIXMAN_KERNEL_IMPULSE;
  const pixman_kernel_t reconstruct_y = ratio_y > 1 ? PIXMAN_KERNEL_IMPULSE : kernel;
  const pixman_kernel_t sample_y = ratio_y > 1 ? kernel : PIXMAN_KERNEL_IMPULSE;
  int count = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(ratio_x > 1 ? ratio_x : 1.0), pixman_double_to_fixed(ratio_y > 1 ? ratio_y : 1.0),
      reconstruct_x, reconstruct_y, sample_x, sample_y, /*subsample_bits_x=*/4, /*subsample_bits_y=*/4);
  if (!params) return false;
  const bool set = pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
  std::free(params);
  return set;
}

}  // namespace

std::optional<Bitmap> ResizeBitmap(const Bitmap& source, uint32_t width, uint32_t height, ResizeQuality quality) {
  if (source.empty() || Bitmap::BytesPerPixel(source.color_type()) != 4 || width == 0 || height == 0) {
    return std::nullopt;
  }
  std::optional<Bitmap> target = Bitmap::Allocate(width, height, source.color_type(), source.alpha_type());
  if (!target) return std::nullopt;

  // pixman only reads the source here; it takes a non-const pointer for images it may also write.
  pixman_image_t* from = WrapBitmap(source, const_cast<uint8_t*>(source.pixels().data()));
  pixman_image_t* to = WrapBitmap(*target, target->pixels().data());
  bool done = from && to;
  if (done) {
    const double ratio_x = Ratio(source.width(), width);
    const double ratio_y = Ratio(source.height(), height);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(ratio_x), pixman_double_to_fixed(ratio_y));
    done = pixman_image_set_transform(from, &transform) && SetFilter(from, quality, ratio_x, ratio_y);
    if (done) {
      pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
      pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, static_cast<int>(width),
                               static_cast<int>(height));
    }
  }
  if (from) pixman_image_unref(from);
  if (to) pixman_image_unref(to);
  if (!done) return std::nullopt;
  return target;
}

}  // namespace gfx
