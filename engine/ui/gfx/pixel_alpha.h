#pragma once

// Conversions between premultiplied and straight alpha for the codecs: PNG and JPEG store straight colour.

#include <cstddef>
#include <cstdint>

namespace gfx {

// `pixels` holds `count` pixels of four bytes, the alpha last.
void PremultiplyPixels(uint8_t* pixels, size_t count);
void UnpremultiplyPixels(const uint8_t* from, uint8_t* to, size_t count);

}  // namespace gfx
