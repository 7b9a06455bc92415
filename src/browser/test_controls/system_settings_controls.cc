/*
 * Turns numbers, booleans and texts from script tests into calls on the engine's simulated system
 * settings. The functions keep no state here and don't depend on one another;
 * AddSystemSettingsControls puts them under their script names.
 */
#include "src/browser/test_controls/system_settings_controls.h"

#include <cstdint>
#include <string>

#include "engine/ui/gfx/animation_settings.h"
#include "engine/ui/gfx/system_colors.h"
#include "engine/win/system_settings_test_controls.h"
#include "src/binding/error_raiser.h"

namespace test_controls {

namespace {

void ChangeAccentColor(uint32_t colorization) {
  win::SystemSettingsTestControls::ChangeColorizationColor(colorization);
}

void SetAccentColorQueryFails(bool fails) {
  win::SystemSettingsTestControls::SetColorizationQueryResult(fails ? win::E_FAIL : win::S_OK);
}

void SetMediaAccess(binding::ErrorRaiser errors, const std::string& type, int32_t status) {
  // Checked first because the choice below takes everything but "camera" as audio: without this,
  // "screen" would set the microphone's status.
  if (type != "camera" && type != "microphone") {
    errors.ThrowError("camera or microphone");
    return;
  }
  // The status is cast without a range check, so a test can also pass on a number that names no
  // status, such as 7.
  win::SystemSettingsTestControls::SetDeviceAccessStatus(
      type == "camera" ? win::DeviceClass::kVideoCapture : win::DeviceClass::kAudioCapture,
      static_cast<win::DeviceAccessStatus>(status));
}

void SetMediaAccessQueryFailure(const std::string& step) {
  // Both results are set on each call, so "information" also clears an earlier "factory" failure,
  // and a text that is neither clears both.
  win::SystemSettingsTestControls::SetDeviceAccessResults(step == "factory" ? win::E_ACCESSDENIED : win::S_OK,
                                                          step == "information" ? win::E_FAIL : win::S_OK);
}

void ChangeSystemColor(int32_t index, uint32_t color) {
  gfx::SystemColorsTestControls::ChangeSystemColor(index, color);
}

void SetAnimationSettings(bool client_area_animation, bool smooth_scrolling) {
  gfx::AnimationSettings::SetForTesting(client_area_animation, smooth_scrolling);
}

}  // namespace

void AddSystemSettingsControls(binding::ModuleExports& members) {
  members.SetMethod("changeAccentColor", &ChangeAccentColor)
      .SetMethod("setAccentColorQueryFails", &SetAccentColorQueryFails)
      .SetMethod("setMediaAccess", &SetMediaAccess)
      .SetMethod("setMediaAccessQueryFailure", &SetMediaAccessQueryFailure)
      .SetMethod("changeSystemColor", &ChangeSystemColor)
      .SetMethod("setAnimationSettings", &SetAnimationSettings);
}

}  // namespace test_controls
