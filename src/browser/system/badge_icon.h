#pragma once

// The picture of the application badge on a window's taskbar button: a 16 x 16 bitmap, transparent but for a
// dark circle with the badge text in white on it, the text as large as fits (24 pixels down to 7).

#include <optional>
#include <string_view>

#include "engine/ui/gfx/bitmap.h"

namespace browser {

inline constexpr int kBadgeIconSize = 16;
inline constexpr uint32_t kBadgeCircleColor = 0xFF26252D;
inline constexpr uint32_t kBadgeTextColor = 0xFFFFFFFF;

// Premultiplied BGRA pixels; nullopt when the canvas could not be made.
std::optional<gfx::Bitmap> DrawBadgeIcon(std::string_view text);

}  // namespace browser
