/*
 * Lets a script press an accelerator or mark it as taken elsewhere, by forwarding to the global
 * shortcut listener's static test controls; no state is kept here, and the result of a press goes
 * back unchanged.
 */
#include "src/browser/test_controls/shortcut_controls.h"

#include "engine/content/browser/global_shortcut_listener.h"
#include "src/binding/accelerator_converter.h"

namespace test_controls {

namespace {

bool PressAccelerator(const ui::Accelerator& accelerator) {
  return content::GlobalShortcutListenerTestControls::Press(accelerator);
}

void SetAcceleratorTaken(const ui::Accelerator& accelerator, bool taken) {
  content::GlobalShortcutListenerTestControls::SetTakenElsewhere(accelerator, taken);
}

}  // namespace

void AddShortcutControls(binding::ModuleExports& members) {
  members.SetMethod("pressAccelerator", &PressAccelerator).SetMethod("setAcceleratorTaken", &SetAcceleratorTaken);
}

}  // namespace test_controls
