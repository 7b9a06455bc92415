#pragma once

// Controls of the simulated system theme (ui::NativeThemeTestControls):
//
//   changeSystemTheme({darkColors, forcedColors, reducedTransparency, contrast, invertedColors})
//
// Each key is optional (booleans; `contrast` 0 no preference, 1 more, 2 less, 3 custom); each theme whose answers
// change tells its observers at once.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddThemeControls(binding::ModuleExports& members);

}  // namespace test_controls
