#pragma once

// Between the toolkit's bitmaps and the system's icon handles.

#include <optional>

#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/win/win_types.h"

namespace ui {

// Null for a null handle or an image that does not decode.
std::optional<gfx::Bitmap> IconToBitmap(win::HICON icon);
// A new icon the caller owns (win::DestroyIcon); null for an empty or 8-bit bitmap.
win::HICON CreateIconFromBitmap(const gfx::Bitmap& bitmap);
// The icon's bitmap as a representation at the default scale; false when there is none.
bool AddImageRepFromIcon(gfx::MultiScaleImage* image, win::HICON icon);

}  // namespace ui
