#include "src/browser/dialog/file_dialog.h"

#include <optional>

#include "engine/win/file_dialog_queue.h"

namespace browser {

namespace {

std::optional<std::vector<base::FilePath>> Show(const api::DialogSettings& settings, bool save) {
  return win::FileDialogQueue::Get()->Show({save, settings.title, settings.default_path, settings.properties});
}

}  // namespace

bool ShowOpenDialogSync(const api::DialogSettings& settings, std::vector<base::FilePath>* paths) {
  std::optional<std::vector<base::FilePath>> chosen = Show(settings, false);
  if (!chosen) return false;
  *paths = std::move(*chosen);
  return true;
}

bool ShowSaveDialogSync(const api::DialogSettings& settings, base::FilePath* path) {
  std::optional<std::vector<base::FilePath>> chosen = Show(settings, true);
  if (!chosen || chosen->empty()) return false;
  *path = chosen->front();
  return true;
}

}  // namespace browser
