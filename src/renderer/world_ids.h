#pragma once

// The worlds the runtime uses in a frame: the page's own (0, the engine's main world) and the runtime's
// isolated world, in which its scripts and the preloads run when the page's context isolation is on.

#include "engine/renderer/web/script_world.h"

namespace renderer {

inline constexpr int kMainWorldId = web::kMainWorldId;
inline constexpr int kIsolatedWorldId = 999;

}  // namespace renderer
