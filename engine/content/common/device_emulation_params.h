#pragma once

// How a page pretends to run on another device: screen type and size, where the view sits, its scale.

#include <optional>

#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/size.h"

namespace content {

struct DeviceEmulationParams {
  enum class ScreenType : int { kDesktop = 0, kMobile = 1 };

  ScreenType screen_type = ScreenType::kDesktop;
  gfx::Size screen_size;
  std::optional<gfx::Point> view_position;
  float device_scale_factor = 0;
  gfx::Size view_size;
  float scale = 1;
};

}  // namespace content
