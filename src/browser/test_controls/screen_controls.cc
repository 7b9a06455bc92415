/*
 * Lets a script change the display set and the cursor through the process object's screen. Each
 * control makes a short-lived ScreenTestControls over that screen and forwards one change to it.
 * Optional trailing arguments are read by hand from the CallArguments, after the binding has
 * converted the declared parameters, and all of them are checked before the display set is
 * touched.
 */
#include "src/browser/test_controls/screen_controls.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/logging.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_test_controls.h"
#include "src/binding/call_arguments.h"
#include "src/binding/geometry_converter.h"
#include "src/browser/browser_process_object.h"

namespace test_controls {

namespace {

display::ScreenTestControls Controls() {
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  // A control called before the screen exists ends the process here instead of going on with a
  // null screen.
  CHECK(process_object && process_object->screen()) << "the screen controls need the display service";
  return display::ScreenTestControls(process_object->screen());
}

// The optional work area that follows the scale; false (with the error thrown) when one is given that is no
// rectangle.
bool TakeWorkArea(binding::CallArguments* args, std::optional<gfx::Rect>* work_area) {
  // Peeking comes first because an absent work area is valid and must not reach GetNext, whose
  // failure throws. The optional then stays empty.
  if (args->PeekNext().IsEmpty() || args->PeekNext()->IsUndefined()) return true;
  gfx::Rect rect;
  if (!args->GetNext(&rect)) {
    args->ThrowError();
    return false;
  }
  *work_area = rect;
  return true;
}

int64_t AddDisplay(binding::CallArguments* args, const gfx::Rect& bounds, float scale) {
  std::optional<gfx::Rect> work_area;
  // The error is already thrown, so the script sees the exception and not this 0 as an id.
  if (!TakeWorkArea(args, &work_area)) return 0;
  return Controls().AddDisplay(bounds, scale, work_area);
}

void RemoveDisplays(const std::vector<int64_t>& ids) { Controls().RemoveDisplays(ids); }

void UpdateDisplay(binding::CallArguments* args, int64_t id, const gfx::Rect& bounds, float scale) {
  std::optional<gfx::Rect> work_area;
  if (!TakeWorkArea(args, &work_area)) return;
  int32_t quarter_turns = 0;
  // The range is checked before the cast to the rotation enum: 3 passes as three quarter turns,
  // while 4 or -1 throws and leaves the display as it was.
  if (!args->PeekNext().IsEmpty() && !args->PeekNext()->IsUndefined() &&
      (!args->GetNext(&quarter_turns) || quarter_turns < 0 || quarter_turns > 3)) {
    args->ThrowError();
    return;
  }
  Controls().UpdateDisplay(id, bounds, scale, work_area, static_cast<display::Display::Rotation>(quarter_turns));
}

void MoveCursor(const gfx::Point& point) { Controls().MoveCursorInPixels(point); }

void SetScaleOfAllDisplays(float scale) { Controls().SetScaleOfAllDisplays(scale); }

}  // namespace

void AddScreenControls(binding::ModuleExports& members) {
  members.SetMethod("addDisplay", &AddDisplay)
      .SetMethod("removeDisplays", &RemoveDisplays)
      .SetMethod("updateDisplay", &UpdateDisplay)
      .SetMethod("moveCursor", &MoveCursor)
      .SetMethod("setScaleOfAllDisplays", &SetScaleOfAllDisplays);
}

}  // namespace test_controls
