#pragma once

// The system's animation settings, simulated: animations in client areas on, smooth scrolling on, until the
// test controls change them. Each query reads the setting anew.

namespace gfx {

class AnimationSettings {
 public:
  AnimationSettings() = delete;

  // Whether the system animates controls and elements inside windows.
  static bool QueryA();
  // Whether the system scrolls list boxes and other scrolled views smoothly.
  static bool QueryB();
  // Whether the user asks for less motion: client-area animation off.
  static bool QueryC();

  // For tests.
  static void SetForTesting(bool client_area_animation, bool smooth_scrolling);
};

}  // namespace gfx
