/*
 * Reads and writes PNG through libpng's simplified API, using one png_image per call. Decoding
 * reads the header, allocates a bitmap of that size, has libpng fill it with straight BGRA and
 * premultiplies it in place. Encoding goes the other way, through a tightly packed straight-alpha
 * copy, so the caller's bitmap is not changed.
 */
#include "engine/ui/gfx/png_codec.h"

#include <png.h>

#include <cstring>

#include "engine/ui/gfx/pixel_alpha.h"

namespace gfx {

std::optional<Bitmap> PngCodec::Decode(const uint8_t* data, size_t size) {
  if (!data || size == 0) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return std::nullopt;
  // Set after the header is read, because that step fills in the format of the file; this asks
  // libpng to convert to BGRA instead.
  image.format = PNG_FORMAT_BGRA;
  // Allocate checks the header's sizes against the limits before any pixel memory exists.
  std::optional<Bitmap> bitmap =
      Bitmap::Allocate(image.width, image.height, ColorType::kBgra8888, AlphaType::kPremultiplied);
  if (!bitmap || bitmap->empty()) {
    // The begun read holds libpng state that must be released when the read is not finished.
    png_image_free(&image);
    return std::nullopt;
  }
  // libpng counts the stride in components, which are one byte each here, so row_bytes fits as it
  // is.
  if (!png_image_finish_read(&image, nullptr, bitmap->pixels().data(), static_cast<png_int_32>(bitmap->row_bytes()),
                             nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  PremultiplyPixels(bitmap->pixels().data(), static_cast<size_t>(bitmap->width()) * bitmap->height());
  return bitmap;
}

std::optional<std::vector<uint8_t>> PngCodec::Encode(const Bitmap& bitmap) {
  if (bitmap.empty() || Bitmap::BytesPerPixel(bitmap.color_type()) != 4) return std::nullopt;
  const size_t pixel_count = static_cast<size_t>(bitmap.width()) * bitmap.height();
  std::vector<uint8_t> straight(pixel_count * 4);
  for (uint32_t y = 0; y < bitmap.height(); ++y) {
    const uint8_t* row = bitmap.pixels().data() + static_cast<size_t>(y) * bitmap.row_bytes();
    uint8_t* out = straight.data() + static_cast<size_t>(y) * bitmap.width() * 4;
    if (bitmap.alpha_type() == AlphaType::kPremultiplied) {
      UnpremultiplyPixels(row, out, bitmap.width());
    } else {
      std::memcpy(out, row, static_cast<size_t>(bitmap.width()) * 4);
    }
  }

  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = bitmap.width();
  image.height = bitmap.height();
  image.format = bitmap.color_type() == ColorType::kRgba8888 ? PNG_FORMAT_RGBA : PNG_FORMAT_BGRA;
  png_alloc_size_t encoded_size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes the data. The
  // row stride of 0 means tightly packed rows, as the copy above lays them out.
  if (!png_image_write_to_memory(&image, nullptr, &encoded_size, 0, straight.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<uint8_t> encoded(encoded_size);
  if (!png_image_write_to_memory(&image, encoded.data(), &encoded_size, 0, straight.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // The second call stores the number of bytes it wrote, so the vector is cut to that.
  encoded.resize(encoded_size);
  return encoded;
}

}  // namespace gfx
