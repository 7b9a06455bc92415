/*
 * Creates bitmaps and converts them to and from a flat byte form. Allocate and DeserializeBitmap
 * both pass a shape through FitsLimits before any pixel memory is reserved, so the two ways in
 * share the same bounds.
 */
#include "engine/ui/gfx/bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the serialized form is the machine's little-endian");

namespace gfx {
namespace {

// 14 bytes: width at 0, height at 4, colour type at 8, alpha type at 9, row bytes at 10.
constexpr size_t kHeaderSize = 4 + 4 + 1 + 1 + 4;

// Must follow the enumerators of ColorType, 1 to 3; a new one is refused by the reader until this
// range grows.
bool KnownColorType(uint8_t value) { return value >= 1 && value <= 3; }
bool KnownAlphaType(uint8_t value) { return value >= 1 && value <= 3; }

// Whether a bitmap of this shape is within the limits; `pixel_bytes` gets its size.
bool FitsLimits(uint32_t width, uint32_t height, uint32_t row_bytes, ColorType color_type, uint64_t* pixel_bytes) {
  if (width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension) return false;
  // Rows may be longer than their pixels need, but not shorter.
  if (static_cast<uint64_t>(row_bytes) < static_cast<uint64_t>(width) * Bitmap::BytesPerPixel(color_type)) return false;
  *pixel_bytes = static_cast<uint64_t>(row_bytes) * height;  // both below 2^32: no overflow in 64 bits
  // 8192 x 8192 at 4 bytes is exactly 256 MiB and still fits.
  return *pixel_bytes <= Bitmap::kMaxPixelBytes;
}

}  // namespace

std::optional<Bitmap> Bitmap::Allocate(uint32_t width, uint32_t height, ColorType color_type, AlphaType alpha_type) {
  const uint64_t row_bytes = static_cast<uint64_t>(width) * BytesPerPixel(color_type);
  uint64_t pixel_bytes = 0;
  // Tested in 64 bits before the cast below narrows the value.
  if (row_bytes > UINT32_MAX ||
      !FitsLimits(width, height, static_cast<uint32_t>(row_bytes), color_type, &pixel_bytes)) {
    return std::nullopt;
  }
  Bitmap bitmap;
  bitmap.width_ = width;
  bitmap.height_ = height;
  bitmap.color_type_ = color_type;
  bitmap.alpha_type_ = alpha_type;
  bitmap.row_bytes_ = static_cast<uint32_t>(row_bytes);
  bitmap.pixels_.assign(pixel_bytes, 0);
  return bitmap;
}

// Copies pixels() at whatever length it has; the reader accepts the result only if that is still
// row bytes x height.
std::vector<uint8_t> SerializeBitmap(const Bitmap& bitmap) {
  std::vector<uint8_t> bytes(kHeaderSize + bitmap.pixels().size());
  const uint32_t width = bitmap.width(), height = bitmap.height(), row_bytes = bitmap.row_bytes();
  std::memcpy(bytes.data(), &width, 4);
  std::memcpy(bytes.data() + 4, &height, 4);
  bytes[8] = static_cast<uint8_t>(bitmap.color_type());
  bytes[9] = static_cast<uint8_t>(bitmap.alpha_type());
  std::memcpy(bytes.data() + 10, &row_bytes, 4);
  std::copy(bitmap.pixels().begin(), bitmap.pixels().end(), bytes.begin() + kHeaderSize);
  return bytes;
}

std::optional<Bitmap> DeserializeBitmap(const uint8_t* data, size_t size) {
  // Comes first: the header reads and the subtraction from size below depend on it.
  if (size < kHeaderSize) return std::nullopt;
  uint32_t width, height, row_bytes;
  // Copied, not read through a cast pointer, as data may have any alignment.
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  std::memcpy(&row_bytes, data + 10, 4);
  if (!KnownColorType(data[8]) || !KnownAlphaType(data[9])) return std::nullopt;
  const auto color_type = static_cast<ColorType>(data[8]);
  uint64_t pixel_bytes = 0;
  if (!FitsLimits(width, height, row_bytes, color_type, &pixel_bytes)) return std::nullopt;
  // Exact match, so both missing and trailing bytes fail: a 16 x 16 bitmap with 64-byte rows needs
  // 14 + 1024 = 1038 bytes.
  if (pixel_bytes != size - kHeaderSize) return std::nullopt;
  Bitmap bitmap;
  bitmap.width_ = width;
  bitmap.height_ = height;
  bitmap.color_type_ = color_type;
  bitmap.alpha_type_ = static_cast<AlphaType>(data[9]);
  bitmap.row_bytes_ = row_bytes;
  bitmap.pixels_.assign(data + kHeaderSize, data + size);
  return bitmap;
}

}  // namespace gfx
