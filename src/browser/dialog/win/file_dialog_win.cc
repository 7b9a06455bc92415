// The open and save dialogs on this platform: the shell's common item dialogs, told their options one call at a
// time as the system wants them.

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/win/file_dialog_queue.h"
#include "src/browser/dialog/file_dialog.h"

namespace browser::file_dialog {

namespace {

// The one type of a dialog given no filters.
constexpr char16_t kAllFilesName[] = u"All Files";
constexpr char16_t kAllFilesPattern[] = u"*.*";

win::HWND OwnerOf(const api::DialogSettings& settings) {
  return settings.parent_window ? settings.parent_window->GetNativeHandle() : nullptr;
}

// A default path that names a folder (an existing one, or one ending in a separator) gives no file name.
bool NamesFolder(const base::FilePath& path) { return base::DirectoryExists(path) || path.EndsWithSeparator(); }

uint32_t OpenOptions(int32_t properties) {
  uint32_t options = win::FOS_FILEMUSTEXIST | win::FOS_FORCEFILESYSTEM;
  if (properties & kOpenDirectory) options |= win::FOS_PICKFOLDERS;
  if (properties & kOpenMultiple) options |= win::FOS_ALLOWMULTISELECT;
  if (properties & kShowHiddenFiles) options |= win::FOS_FORCESHOWHIDDEN;
  if (properties & kPromptToCreate) options |= win::FOS_CREATEPROMPT;
  if (properties & kNoRecentList) options |= win::FOS_DONTADDTORECENT;
  return options;
}

uint32_t SaveOptions(int32_t properties) {
  uint32_t options = win::FOS_OVERWRITEPROMPT | win::FOS_FORCEFILESYSTEM | win::FOS_PATHMUSTEXIST;
  if (properties & kSaveShowHiddenFiles) options |= win::FOS_FORCESHOWHIDDEN;
  if (properties & kSaveNoRecentList) options |= win::FOS_DONTADDTORECENT;
  return options;
}

// The settings every dialog takes; failures of the setters are the dialog's business and ignored.
void ApplyCommonOptions(win::FileDialog* dialog, const api::DialogSettings& settings) {
  const base::FilePath& default_path = settings.default_path;
  const bool names_folder = NamesFolder(default_path);
  dialog->SetFileName(names_folder || default_path.empty() ? std::u16string()
                                                           : base::UTF8ToUTF16(default_path.BaseName().value()));
  if (!settings.title.empty()) dialog->SetTitle(base::UTF8ToUTF16(settings.title));
  if (!settings.button_label.empty()) dialog->SetOkButtonLabel(base::UTF8ToUTF16(settings.button_label));

  std::vector<win::FileDialogType> types;
  for (const api::FileFilter& filter : settings.filters) {
    std::vector<std::string> patterns;
    for (const std::string& extension : filter.extensions) patterns.push_back("*." + extension);
    types.push_back({base::UTF8ToUTF16(filter.name), base::UTF8ToUTF16(base::JoinString(patterns, ";"))});
  }
  if (types.empty()) types.push_back({kAllFilesName, kAllFilesPattern});
  dialog->SetFileTypes(types);
  // The first type that is not all files is chosen; its first extension is the one added to a bare name.
  for (size_t index = 0; index < types.size(); ++index) {
    if (types[index].pattern == kAllFilesPattern) continue;
    dialog->SetFileTypeIndex(static_cast<uint32_t>(index + 1));
    const std::vector<std::string>& extensions = settings.filters[index].extensions;
    dialog->SetDefaultExtension(extensions.empty() ? std::u16string() : base::UTF8ToUTF16(extensions.front()));
    break;
  }

  if (default_path.IsAbsolute()) {
    base::FilePath folder;
    if (win::SUCCEEDED(win::CreateItemFromParsingName(names_folder ? default_path : default_path.DirName(), &folder))) {
      dialog->SetFolder(folder);
    }
  }
}

}  // namespace

bool ShowOpenDialogSync(const api::DialogSettings& settings, std::vector<base::FilePath>* paths) {
  win::HRESULT result = win::S_OK;
  std::unique_ptr<win::FileDialog> dialog = win::FileDialog::Create(/*save=*/false, &result);
  if (!dialog) return false;
  dialog->SetOptions(OpenOptions(settings.properties));
  ApplyCommonOptions(dialog.get(), settings);
  if (win::FAILED(dialog->Show(OwnerOf(settings)))) return false;
  std::vector<base::FilePath> chosen;
  if (win::FAILED(dialog->GetResults(&chosen))) return false;
  paths->insert(paths->end(), chosen.begin(), chosen.end());
  return true;
}

bool ShowSaveDialogSync(const api::DialogSettings& settings, base::FilePath* path) {
  win::HRESULT result = win::S_OK;
  std::unique_ptr<win::FileDialog> dialog = win::FileDialog::Create(/*save=*/true, &result);
  if (!dialog) return false;
  dialog->SetOptions(SaveOptions(settings.properties));
  ApplyCommonOptions(dialog.get(), settings);
  if (win::FAILED(dialog->Show(OwnerOf(settings)))) return false;
  return win::SUCCEEDED(dialog->GetResult(path));
}

}  // namespace browser::file_dialog
