#pragma once

// Whether the engine's accessibility support is on for the browser process: off until a screen reader is
// detected (or accessibility is switched on explicitly), then on for the rest of the process's life unless
// switched off again.
//
// Process-wide, main thread only.

namespace content {

class BrowserAccessibilityState {
 public:
  static BrowserAccessibilityState* GetInstance();

  BrowserAccessibilityState(const BrowserAccessibilityState&) = delete;
  BrowserAccessibilityState& operator=(const BrowserAccessibilityState&) = delete;

  bool IsAccessibleBrowser() const { return enabled_; }
  // A screen reader asked for the accessibility tree: support goes on.
  void OnScreenReaderDetected() { enabled_ = true; }
  void EnableAccessibility() { enabled_ = true; }
  void DisableAccessibility() { enabled_ = false; }

 private:
  friend class BrowserAccessibilityStateHolder;
  BrowserAccessibilityState() = default;

  bool enabled_ = false;
};

}  // namespace content
