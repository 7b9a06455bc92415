#pragma once

// A colour as one 32-bit ARGB value: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.

#include <cstdint>

namespace gfx {

struct Color {
  uint32_t argb = 0;

  friend bool operator==(Color, Color) = default;
};

}  // namespace gfx
