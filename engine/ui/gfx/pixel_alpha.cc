/*
 * Converts four-byte pixels between premultiplied and straight alpha, in place one way and from
 * one buffer to another in the other.
 */
#include "engine/ui/gfx/pixel_alpha.h"

namespace gfx {

void PremultiplyPixels(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    const unsigned alpha = pixels[3];
    if (alpha == 255) continue;
    // Adding 127 rounds to nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100.
    for (int c = 0; c < 3; ++c) pixels[c] = static_cast<uint8_t>((pixels[c] * alpha + 127) / 255);
  }
}

void UnpremultiplyPixels(const uint8_t* from, uint8_t* to, size_t count) {
  for (size_t i = 0; i < count; ++i, from += 4, to += 4) {
    const unsigned alpha = from[3];
    to[3] = static_cast<uint8_t>(alpha);
    for (int c = 0; c < 3; ++c) {
      if (alpha == 255) {
        to[c] = from[c];
      } else if (alpha == 0) {
        // Zero alpha has no colour to recover, and the division below would be by zero.
        to[c] = 0;
      } else {
        // A premultiplied channel above its alpha is malformed; clamp rather than wrap.
        const unsigned value = (from[c] * 255u + alpha / 2) / alpha;
        to[c] = static_cast<uint8_t>(value > 255 ? 255 : value);
      }
    }
  }
}

}  // namespace gfx
