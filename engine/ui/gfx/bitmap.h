#pragma once

// Pixels in memory, and the form in which they travel between processes.
//
//   std::optional<gfx::Bitmap> bitmap = gfx::Bitmap::Allocate(16, 16, gfx::ColorType::kBGRA8888,
//                                                             gfx::AlphaType::kPremultiplied);
//   std::vector<uint8_t> bytes = gfx::SerializeBitmap(*bitmap);
//   std::optional<gfx::Bitmap> copy = gfx::DeserializeBitmap(bytes.data(), bytes.size());
//
// The serialized form, little-endian: uint32 width, uint32 height, uint8 colour type, uint8 alpha type,
// uint32 row bytes, then row bytes x height bytes of pixels. The reader comes from another process and is
// not trusted: it checks every size against the limits and the bytes it was given before it allocates.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gfx {

enum class ColorType : uint8_t { kRgba8888 = 1, kBgra8888 = 2, kAlpha8 = 3 };
enum class AlphaType : uint8_t { kOpaque = 1, kPremultiplied = 2, kUnpremultiplied = 3 };

class Bitmap {
 public:
  // Each side at most this many pixels, and at most kMaxPixelBytes in all.
  static constexpr uint32_t kMaxDimension = 32768;
  static constexpr uint64_t kMaxPixelBytes = 256u * 1024 * 1024;

  // Rows without padding, pixels zeroed. Nullopt beyond the limits.
  static std::optional<Bitmap> Allocate(uint32_t width, uint32_t height, ColorType color_type, AlphaType alpha_type);
  static uint32_t BytesPerPixel(ColorType color_type) { return color_type == ColorType::kAlpha8 ? 1 : 4; }

  Bitmap() = default;

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  ColorType color_type() const { return color_type_; }
  AlphaType alpha_type() const { return alpha_type_; }
  uint32_t row_bytes() const { return row_bytes_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& pixels() { return pixels_; }

  bool operator==(const Bitmap&) const = default;

 private:
  friend std::optional<Bitmap> DeserializeBitmap(const uint8_t* data, size_t size);

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  ColorType color_type_ = ColorType::kBgra8888;
  AlphaType alpha_type_ = AlphaType::kPremultiplied;
  uint32_t row_bytes_ = 0;
  std::vector<uint8_t> pixels_;
};

std::vector<uint8_t> SerializeBitmap(const Bitmap& bitmap);
// Nullopt for bytes that are not one whole serialized bitmap within the limits.
std::optional<Bitmap> DeserializeBitmap(const uint8_t* data, size_t size);

}  // namespace gfx
