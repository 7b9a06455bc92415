#pragma once

// Controls of the virtual display set (display::ScreenTestControls over the root object's display service).
// Rectangles and points are in physical pixels; each change tells the service's observers at once.
//
//   addDisplay(bounds, scale[, workArea])                  the new display's id
//   removeDisplays(ids)                                    one notification for all of them
//   updateDisplay(id, bounds, scale[, workArea[, rotation]])  rotation in quarter turns (0 to 3)
//   moveCursor(point)

#include "src/binding/module_exports.h"

namespace test_controls {

void AddScreenControls(binding::ModuleExports& members);

}  // namespace test_controls
