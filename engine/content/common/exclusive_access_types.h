#pragma once

// What a page asks for when it wants the whole screen or the input for itself, and the engine's answers.

#include <cstdint>

namespace content {

// The options of a document's request for full screen.
struct FullscreenOptions {
  bool prefers_navigation_bar = false;
  // The display to use; -1 for the page's own.
  int64_t display_id = -1;
};

// The engine's answer to a pointer-lock request.
enum class PointerLockResult : int32_t {
  kSuccess = 0,
  // The document asked again while its earlier request waits.
  kAlreadyPending = 3,
  kPermissionDenied = 4,
};

}  // namespace content
