#pragma once

// JPEG to and from bitmaps of 32-bit premultiplied pixels in the machine's native order (kBgra8888). JPEG
// keeps no alpha: decoded bitmaps are opaque, and encoding drops the alpha after undoing the premultiplication.
//
//   std::optional<gfx::Bitmap> bitmap = gfx::JpegCodec::Decode(bytes.data(), bytes.size());
//   std::optional<std::vector<uint8_t>> jpeg = gfx::JpegCodec::Encode(*bitmap, /*quality=*/90);
//
// A damaged stream, or an image beyond the bitmap limits, gives nullopt; the library's errors never end the
// process.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/gfx/bitmap.h"

namespace gfx {

class JpegCodec {
 public:
  JpegCodec() = delete;

  static std::optional<Bitmap> Decode(const uint8_t* data, size_t size);
  // `quality` is clamped to 0..100. Nullopt for an empty bitmap or one that is not 32-bit.
  static std::optional<std::vector<uint8_t>> Encode(const Bitmap& bitmap, int quality);
};

}  // namespace gfx
