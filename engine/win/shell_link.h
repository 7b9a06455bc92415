#pragma once

// Shortcut links and class ids, simulated. A link is kept at its path as JSON of its own:
//
//   {"format": "kestrane-shortcut-1", "target": "...", "cwd": "...", "arguments": "...", "description": "...",
//    "icon": "...", "iconIndex": 0, "appUserModelId": "...", "toastActivatorClsid": "{...}"}
//
// holding only the properties that are set.
//
//   win::ShortcutProperties properties;
//   properties.set_target(base::FilePath("/opt/app/app"));
//   win::CreateOrUpdateShortcutLink(link, properties, win::ShortcutOperation::kCreateAlways);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"

namespace win {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  bool IsZero() const;
  friend bool operator==(const Guid&, const Guid&) = default;
};

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in upper case.
std::string FormatGuid(const Guid& guid);
// The same form in either case, one pair of surrounding braces optional; nullopt for anything else.
std::optional<Guid> ParseGuid(std::string_view text);

struct ShortcutProperties {
  enum Mask : uint32_t {
    kTarget = 1,
    kWorkingDirectory = 2,
    kArguments = 4,
    kDescription = 8,
    kIcon = 16,
    kAppId = 32,
    kToastActivatorClsid = 128,
    kAll = 0xFF,
  };

  void set_target(base::FilePath value) { target = std::move(value), options |= kTarget; }
  void set_working_directory(base::FilePath value) {
    working_directory = std::move(value), options |= kWorkingDirectory;
  }
  void set_arguments(std::u16string value) { arguments = std::move(value), options |= kArguments; }
  void set_description(std::u16string value) { description = std::move(value), options |= kDescription; }
  void set_icon(base::FilePath file, int index) { icon = std::move(file), icon_index = index, options |= kIcon; }
  void set_app_id(std::u16string value) { app_id = std::move(value), options |= kAppId; }
  void set_toast_activator_clsid(Guid value) { toast_activator_clsid = value, options |= kToastActivatorClsid; }

  uint32_t options = 0;
  base::FilePath target;
  base::FilePath working_directory;
  std::u16string arguments;
  std::u16string description;
  base::FilePath icon;
  int icon_index = 0;
  std::u16string app_id;
  Guid toast_activator_clsid;
};

enum class ShortcutOperation {
  kCreateAlways = 0,     // writes a new link, replacing any file at the path
  kReplaceExisting = 1,  // like kCreateAlways, but only where a link exists already
  kUpdateExisting = 2,   // changes the given properties of an existing link, keeping the others
};

// False when nothing was written.
bool CreateOrUpdateShortcutLink(const base::FilePath& path, const ShortcutProperties& properties,
                                ShortcutOperation operation);
// The properties of `mask` that the link at `path` holds (others stay default and unmarked); false when the
// path holds no link.
bool ResolveShortcutProperties(const base::FilePath& path, uint32_t mask, ShortcutProperties* properties);

}  // namespace win
