/*
 * Converts system icons to bitmaps and back. An icon image holding PNG bytes is decoded; otherwise
 * its premultiplied pixels are copied into a new bitmap. The other direction brings each row to
 * packed, premultiplied BGRA before the icon is made from it.
 */
#include "engine/ui/icon_util.h"

#include <cstring>
#include <vector>

#include "engine/ui/gfx/pixel_alpha.h"
#include "engine/ui/gfx/png_codec.h"
#include "engine/ui/image_reps.h"
#include "engine/win/icon.h"

namespace ui {

std::optional<gfx::Bitmap> IconToBitmap(win::HICON icon) {
  if (!icon) return std::nullopt;
  const win::IconImage& image = win::GetIconImage(icon);
  if (!image.png.empty()) return gfx::PngCodec::Decode(image.png.data(), image.png.size());
  std::optional<gfx::Bitmap> bitmap =
      gfx::Bitmap::Allocate(image.width, image.height, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied);
  // The sizes must agree exactly, or the copy below could run past one of the buffers.
  if (!bitmap || bitmap->pixels().size() != image.premultiplied_bgra.size()) return std::nullopt;
  std::memcpy(bitmap->pixels().data(), image.premultiplied_bgra.data(), image.premultiplied_bgra.size());
  return bitmap;
}

win::HICON CreateIconFromBitmap(const gfx::Bitmap& bitmap) {
  if (bitmap.empty() || gfx::Bitmap::BytesPerPixel(bitmap.color_type()) != 4) return nullptr;
  std::vector<uint8_t> pixels(static_cast<size_t>(bitmap.width()) * 4 * bitmap.height());
  for (uint32_t y = 0; y < bitmap.height(); ++y) {
    uint8_t* row = pixels.data() + static_cast<size_t>(y) * bitmap.width() * 4;
    // Source rows lie row_bytes apart, which may include padding, while the icon's are packed: at
    // width 3, row 2 starts at byte 24.
    std::memcpy(row, bitmap.pixels().data() + static_cast<size_t>(y) * bitmap.row_bytes(),
                static_cast<size_t>(bitmap.width()) * 4);
    // RGBA and BGRA differ only in bytes 0 and 2 of a pixel, so swapping those two converts in
    // place.
    if (bitmap.color_type() == gfx::ColorType::kRgba8888) {
      for (uint32_t x = 0; x < bitmap.width(); ++x) std::swap(row[x * 4], row[x * 4 + 2]);
    }
    if (bitmap.alpha_type() == gfx::AlphaType::kUnpremultiplied) gfx::PremultiplyPixels(row, bitmap.width());
  }
  return win::CreateIconFromPixels(bitmap.width(), bitmap.height(), std::move(pixels));
}

bool AddImageRepFromIcon(gfx::MultiScaleImage* image, win::HICON icon) {
  std::optional<gfx::Bitmap> bitmap = IconToBitmap(icon);
  if (!bitmap) return false;
  image->AddRepresentation(gfx::ImageRep(std::move(*bitmap), kDefaultImageScale));
  return true;
}

}  // namespace ui
