#pragma once

// Message boxes: a synchronous form that blocks the calling thread until the box closes and answers the pressed
// button's index, an asynchronous one that shows the box on a dialog thread and tells the main thread the index
// and the check box's state, closing an asynchronous box by its id, and the error box.
//
//   int pressed = browser::alert_box::RunAlertSync(settings);
//   browser::alert_box::RunAlert(settings, base::BindOnce(&OnClosed));   // OnClosed(pressed, checked)
//   browser::alert_box::DismissAlert(7);   // the open box shown with id 7 answers its cancel button
//
// A box closed without a button answers its cancel button's index, 0 when it has none; a box given no buttons
// shows one, "OK". Kinds: 0 none, 1 information, 2 warning, 3 error, 4 question.

#include <cstdint>
#include <string>

#include "engine/base/functional/callback.h"
#include "src/browser/dialog/api/dialog_settings.h"

namespace browser::alert_box {

using AlertCallback = base::OnceCallback<void(int32_t pressed_button, bool checkbox_checked)>;

int32_t RunAlertSync(const api::MessageBoxSettings& settings);
// Main thread; `callback` runs there once the box has closed. A box with the id of one still open closes that
// one first.
void RunAlert(const api::MessageBoxSettings& settings, AlertCallback callback);
// Main thread; nothing when no box with that id is open. A box dismissed before it appears closes as it does.
void DismissAlert(int32_t id);
void RunErrorAlert(const std::u16string& heading, const std::u16string& content);

// The settings of the last asynchronous box asked for (its box appears later, on its own thread); null before
// the first. Main thread.
const api::MessageBoxSettings* LastAlertSettings();

}  // namespace browser::alert_box
