#pragma once

// PNG to and from bitmaps of 32-bit premultiplied pixels in the machine's native order (kBgra8888).
//
//   std::optional<gfx::Bitmap> bitmap = gfx::PngCodec::Decode(bytes.data(), bytes.size());
//   std::optional<std::vector<uint8_t>> png = gfx::PngCodec::Encode(*bitmap);
//
// The bytes to decode come from files and scripts: a damaged stream, or an image beyond the bitmap limits,
// gives nullopt and never more than the limits in memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/gfx/bitmap.h"

namespace gfx {

class PngCodec {
 public:
  PngCodec() = delete;

  static std::optional<Bitmap> Decode(const uint8_t* data, size_t size);
  // Nullopt for an empty bitmap or one that is not 32-bit.
  static std::optional<std::vector<uint8_t>> Encode(const Bitmap& bitmap);
};

}  // namespace gfx
