#pragma once

// The system's open and save dialogs, shown modally on the calling thread (main thread). The simulated system
// shows none: each dialog takes the answer tests queued (engine/win/file_dialog_queue.h).

#include <vector>

#include "engine/base/files/file_path.h"
#include "src/browser/dialog/api/dialog_settings.h"

namespace browser {

// Properties of an open dialog.
inline constexpr int32_t kOpenDirectory = 2;

// True when the user chose; the paths in `paths`.
bool ShowOpenDialogSync(const api::DialogSettings& settings, std::vector<base::FilePath>* paths);
// True when the user chose a path (`path`).
bool ShowSaveDialogSync(const api::DialogSettings& settings, base::FilePath* path);

}  // namespace browser
