#pragma once

// The system's open and save dialogs. The synchronous forms show the dialog modally on the calling thread and
// return when it has closed; the promise forms show it on a dialog thread of its own and resolve the promise
// on the main thread with {canceled, filePaths} or {canceled, filePath}. A dialog that fails (its creation,
// showing it or reading its result) counts as cancelled; the promises are never rejected.
//
//   std::vector<base::FilePath> paths;
//   if (browser::file_dialog::ShowOpenDialogSync(settings, &paths)) Use(paths);
//   browser::file_dialog::ShowSaveDialog(settings, std::move(promise));   // main thread

#include <cstdint>
#include <vector>

#include "engine/base/files/file_path.h"
#include "src/binding/promise.h"
#include "src/browser/dialog/api/dialog_settings.h"

namespace browser::file_dialog {

// Properties of an open dialog.
inline constexpr int32_t kOpenDirectory = 2;
inline constexpr int32_t kOpenMultiple = 4;
inline constexpr int32_t kShowHiddenFiles = 16;
inline constexpr int32_t kPromptToCreate = 32;
inline constexpr int32_t kNoRecentList = 256;
// Properties of a save dialog.
inline constexpr int32_t kSaveShowHiddenFiles = 2;
inline constexpr int32_t kSaveNoRecentList = 16;

// True when the user chose and every chosen path was read; the paths are appended to `paths`.
bool ShowOpenDialogSync(const api::DialogSettings& settings, std::vector<base::FilePath>* paths);
// True when the user chose a path (`path`).
bool ShowSaveDialogSync(const api::DialogSettings& settings, base::FilePath* path);

// Main thread: the promise is a dictionary's.
void ShowOpenDialog(const api::DialogSettings& settings, binding::PromiseBase promise);
void ShowSaveDialog(const api::DialogSettings& settings, binding::PromiseBase promise);

}  // namespace browser::file_dialog
