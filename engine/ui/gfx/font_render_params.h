#pragma once

// How the system renders text by default: what fontconfig's configuration makes of an empty pattern (the
// user's and the system's fonts.conf, then fontconfig's own defaults).

#include <cstdint>

namespace gfx {

struct FontRenderParams {
  // fontconfig's FC_HINT_* and FC_RGBA_* numbers.
  enum class HintStyle : int32_t { kNone = 0, kSlight = 1, kMedium = 2, kFull = 3 };
  enum class SubpixelOrder : int32_t { kUnknown = 0, kRgb = 1, kBgr = 2, kVrgb = 3, kVbgr = 4, kNone = 5 };

  bool antialiasing = true;
  bool hinting = true;
  bool autohinter = false;
  bool embedded_bitmaps = false;
  HintStyle hint_style = HintStyle::kSlight;
  SubpixelOrder subpixel_order = SubpixelOrder::kUnknown;
};

// Asks fontconfig on every call; what it does not answer keeps the default above. Blocks on fontconfig's
// configuration files the first time in a process.
FontRenderParams QuerySystemFontRenderParams();

}  // namespace gfx
