/*
 * Stands in for the shell's taskbar by remembering, per window handle, what was asked of it
 * instead of drawing anything. Setters refuse handles that are not live windows, then write into
 * one of two process-wide maps, and the getters hand back copies. DestroyWindow calls
 * ForgetTaskbarRecords as its last step before the handle goes, so entries do not outlive their
 * window. Thumbnail buttons have an order of their own: add once, then update by id, until a
 * taskbar restart clears them.
 */
#include "engine/win/taskbar.h"

#include <algorithm>
#include <map>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/win/system.h"
#include "engine/win/window.h"

namespace win {
namespace {

struct Records {
  std::map<HWND, TaskbarRecord> taskbar;
  std::map<HWND, std::map<std::string, std::string>> shell_properties;
};

Records& GetRecords() {
  static base::NoDestructor<Records> records;
  return *records;
}

// Creates an empty record on first use, so a setter that fails after this call may leave one
// behind; GetTaskbarRecord answers the same for an empty record as for a missing one.
TaskbarRecord* RecordFor(HWND window) { return IsWindow(window) ? &GetRecords().taskbar[window] : nullptr; }

}  // namespace

bool SetOverlayIcon(HWND window, HICON icon, const std::string& description) {
  TaskbarRecord* record = RecordFor(window);
  if (!record) return false;
  record->overlay_icon = icon;
  // Without an icon there is nothing to describe, so the description is dropped with it.
  record->overlay_description = icon ? description : std::string();
  return true;
}

bool SetProgressState(HWND window, TBPFLAG state) {
  TaskbarRecord* record = RecordFor(window);
  if (!record) return false;
  record->progress_state = state;
  return true;
}

bool SetProgressValue(HWND window, uint64_t completed, uint64_t total) {
  TaskbarRecord* record = RecordFor(window);
  // A zero total gives no fraction to show, so the earlier progress stays untouched.
  if (!record || total == 0) return false;
  // Keeps completed within total: 150 of 100 is stored as 100 of 100.
  record->progress_completed = std::min(completed, total);
  record->progress_total = total;
  // Setting a value shows normal progress unless another state was chosen.
  if (record->progress_state == TBPF_NOPROGRESS || record->progress_state == TBPF_INDETERMINATE)
    record->progress_state = TBPF_NORMAL;
  return true;
}

bool ThumbBarAddButtons(HWND window, const std::vector<ThumbnailButton>& buttons) {
  TaskbarRecord* record = RecordFor(window);
  // Refused calls leave the flag unset, so an empty list or eight buttons does not use up the one
  // add.
  if (!record || record->thumbnail_buttons_added || buttons.empty() || buttons.size() > kMaxThumbnailButtons)
    return false;
  record->thumbnail_buttons_added = true;
  record->thumbnail_buttons = buttons;
  return true;
}

bool ThumbBarUpdateButtons(HWND window, const std::vector<ThumbnailButton>& buttons) {
  TaskbarRecord* record = RecordFor(window);
  if (!record || !record->thumbnail_buttons_added) return false;
  for (const ThumbnailButton& button : buttons) {
    // Buttons are matched by id and replaced whole, in the order given; those ahead of an unknown
    // id are already replaced when the call returns false.
    auto found = std::find_if(record->thumbnail_buttons.begin(), record->thumbnail_buttons.end(),
                              [&](const ThumbnailButton& existing) { return existing.id == button.id; });
    if (found == record->thumbnail_buttons.end()) return false;
    *found = button;
  }
  return true;
}

bool SetThumbnailClip(HWND window, std::optional<RECT> clip) {
  TaskbarRecord* record = RecordFor(window);
  if (!record) return false;
  record->thumbnail_clip = clip;
  return true;
}

bool SetThumbnailTooltip(HWND window, const std::string& tooltip) {
  TaskbarRecord* record = RecordFor(window);
  if (!record) return false;
  record->thumbnail_tooltip = tooltip;
  return true;
}

bool SetWindowShellProperty(HWND window, const std::string& key, const std::string& value) {
  if (!IsWindow(window)) return false;
  if (value.empty()) {
    GetRecords().shell_properties[window].erase(key);
  } else {
    GetRecords().shell_properties[window][key] = value;
  }
  return true;
}

// An empty icon path must give an empty string, not ",0", so that the property is removed; the
// path "app.ico" with index 2 gives "app.ico,2".
bool SetWindowTaskbarDetails(HWND window, const TaskbarDetails& details) {
  if (!IsWindow(window)) return false;
  SetWindowShellProperty(window, kAppIdProperty, base::UTF16ToUTF8(details.app_id));
  // The icon as the shell writes a resource: "<path>,<index>".
  SetWindowShellProperty(window, kRelaunchIconProperty,
                         details.app_icon_path.empty()
                             ? std::string()
                             : details.app_icon_path + "," + base::NumberToString(details.app_icon_index));
  SetWindowShellProperty(window, kRelaunchCommandProperty, base::UTF16ToUTF8(details.relaunch_command));
  SetWindowShellProperty(window, kRelaunchDisplayNameProperty, base::UTF16ToUTF8(details.relaunch_display_name));
  return true;
}

std::optional<std::string> GetWindowShellProperty(HWND window, const std::string& key) {
  // Looks up with find rather than [], so that reading a property never adds an entry.
  const auto& properties = GetRecords().shell_properties;
  const auto window_properties = properties.find(window);
  if (window_properties == properties.end()) return std::nullopt;
  const auto found = window_properties->second.find(key);
  if (found == window_properties->second.end()) return std::nullopt;
  return found->second;
}

std::optional<TaskbarRecord> GetTaskbarRecord(HWND window) {
  if (!IsWindow(window)) return std::nullopt;
  const auto& taskbar = GetRecords().taskbar;
  const auto found = taskbar.find(window);
  return found == taskbar.end() ? TaskbarRecord() : found->second;
}

UINT TaskbarCreatedMessage() { return RegisterWindowMessage("TaskbarButtonCreated"); }

void ForgetTaskbarRecords(HWND window) {
  GetRecords().taskbar.erase(window);
  GetRecords().shell_properties.erase(window);
}

void ResetThumbnailButtonsAfterTaskbarRestart() {
  // Only the buttons are reset; overlay, progress, clip and tooltip keep their values.
  for (auto& [window, record] : GetRecords().taskbar) {
    record.thumbnail_buttons_added = false;
    record.thumbnail_buttons.clear();
  }
}

}  // namespace win
