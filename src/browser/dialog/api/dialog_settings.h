#pragma once

// What the dialog module hands to the platform's file dialogs and message boxes. The parent window is not
// owned: the dialog runs while the window lives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "src/browser/window/platform_window.h"

namespace api {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

using FileFilterList = std::vector<FileFilter>;

struct DialogSettings {
  DialogSettings();
  DialogSettings(const DialogSettings&);
  DialogSettings& operator=(const DialogSettings&);
  ~DialogSettings();

  browser::PlatformWindow* parent_window = nullptr;
  std::string title;
  std::string message;
  std::string button_label;
  std::string name_field_label;
  base::FilePath default_path;
  FileFilterList filters;
  int32_t properties = 0;
  bool shows_tag_field = true;
  bool security_scoped_bookmarks = false;
  // The dialog is for an offscreen page.
  bool offscreen = false;
};

struct MessageBoxSettings {
  MessageBoxSettings();
  ~MessageBoxSettings();

  browser::PlatformWindow* parent_window = nullptr;
  int32_t type = 0;
  std::vector<std::string> buttons;
  std::optional<int32_t> id;
  int32_t default_id = -1;
  int32_t cancel_id = -1;
  bool no_link = false;
  std::string title;
  std::string message;
  std::string detail;
  std::string checkbox_label;
  bool checkbox_checked = false;
  gfx::MultiScaleImage icon;
  int32_t text_width = 0;
};

}  // namespace api
