#pragma once

// Showing a message box without waiting for it. The platform's dialogs are not built yet: a box is only
// recorded (the last one asked for), its callback told that the first button was chosen, so that callers and
// their tests see exactly the settings handed over.
//
// Main thread only.

#include <optional>

#include "engine/base/functional/callback.h"
#include "src/browser/dialog/api/dialog_settings.h"

namespace api {

// (the chosen button's index, whether the checkbox was checked).
using MessageBoxCallback = base::OnceCallback<void(int, bool)>;

void ShowMessageBox(const MessageBoxSettings& settings, MessageBoxCallback callback);

// The settings of the last box shown.
const MessageBoxSettings* LastMessageBoxSettings();

}  // namespace api
