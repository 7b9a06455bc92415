#include "src/browser/test_controls/renderer_hang_controls.h"

#include "engine/base/time.h"
#include "engine/content/browser/input_hang_monitor.h"
#include "src/binding/module_exports.h"

namespace test_controls {
namespace {

// For the widgets made from now on (a page's next renderer).
void SetRendererHangDelay(int milliseconds) {
  content::InputHangMonitor::SetHangDelayForTesting(
      base::TimeDelta::FromMilliseconds(milliseconds < 0 ? 0 : milliseconds));
}

}  // namespace

void AddRendererHangControls(binding::ModuleExports& members) {
  members.SetMethod("setRendererHangDelay", &SetRendererHangDelay);
}

}  // namespace test_controls
