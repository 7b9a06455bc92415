#pragma once

// Controls of the simulated system settings (win::SystemSettingsTestControls, gfx::SystemColorsTestControls,
// gfx::AnimationSettings):
//
//   changeAccentColor(argb)                  the desktop's colourisation colour; broadcast to top-level windows
//   setAccentColorQueryFails(fails)
//   setMediaAccess(type, status)             type "camera" or "microphone"; status 0 to 3 (or any other number)
//   setMediaAccessQueryFailure(step)         "factory", "information" or "" (no failure)
//   changeSystemColor(index, argb)           one colour; every registration hears of it
//   setAnimationSettings(clientArea, smoothScrolling)

#include "src/binding/module_exports.h"

namespace test_controls {

void AddSystemSettingsControls(binding::ModuleExports& members);

}  // namespace test_controls
