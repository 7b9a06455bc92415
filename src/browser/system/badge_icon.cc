#include "src/browser/system/badge_icon.h"

#include "engine/ui/gfx/canvas.h"

namespace browser {

namespace {

constexpr int kLargestTextSize = 24;
constexpr int kSmallestTextSize = 7;
// The circle fills the square; the text keeps within the square inscribed in a slightly smaller circle, so that
// "99+" stays on the dark ground.
constexpr float kCircleRadius = kBadgeIconSize / 2.0f;
constexpr int kTextBoxSide = 12;

}  // namespace

std::optional<gfx::Bitmap> DrawBadgeIcon(std::string_view text) {
  gfx::Canvas canvas(gfx::Size(kBadgeIconSize, kBadgeIconSize));
  const gfx::PointF center(kBadgeIconSize / 2.0f, kBadgeIconSize / 2.0f);
  canvas.FillCircle(center, kCircleRadius, kBadgeCircleColor);
  int text_size = kLargestTextSize;
  while (text_size > kSmallestTextSize) {
    const gfx::Size ink = canvas.MeasureText(text, text_size);
    if (ink.width() <= kTextBoxSide && ink.height() <= kTextBoxSide) break;
    --text_size;
  }
  canvas.DrawTextCentered(text, text_size, center, kBadgeTextColor);
  return canvas.ToBitmap();
}

}  // namespace browser
