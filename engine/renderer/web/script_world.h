#pragma once

// Script worlds: world 0 is the page's own (the main world); every other id names an isolated world, whose
// contexts share the frame's document but have globals and wrappers of their own.

namespace web {

inline constexpr int kMainWorldId = 0;

inline bool IsIsolatedWorld(int world_id) { return world_id != kMainWorldId; }

}  // namespace web
