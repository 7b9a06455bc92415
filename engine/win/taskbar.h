#pragma once

// The taskbar's per-window records: overlay icon, progress, thumbnail toolbar, thumbnail clip and tooltip, and
// the shell properties of the window. Each record lives until the window is destroyed. A click on a thumbnail
// button reaches the window as WM_COMMAND with THBN_CLICKED in the high word and the button id in the low word.
//
// Windows re-creates its taskbar now and then (after a crash of the shell, for instance); it then broadcasts
// the registered message TaskbarCreatedMessage() to the top-level windows, and a window that wants its
// thumbnail buttons back adds them again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/win/win_types.h"

namespace win {

// The thumbnail toolbar holds at most this many buttons.
inline constexpr size_t kMaxThumbnailButtons = 7;

struct ThumbnailButton {
  UINT id = 0;
  HICON icon = nullptr;
  std::string tooltip;
  // THBF_* bits of the button (enabled 0, disabled 1, dismiss on click 2, no background 4, hidden 8,
  // non-interactive 16).
  UINT flags = 0;
  friend bool operator==(const ThumbnailButton&, const ThumbnailButton&) = default;
};

struct TaskbarRecord {
  HICON overlay_icon = nullptr;
  std::string overlay_description;
  TBPFLAG progress_state = TBPF_NOPROGRESS;
  uint64_t progress_completed = 0;
  uint64_t progress_total = 0;
  bool thumbnail_buttons_added = false;
  std::vector<ThumbnailButton> thumbnail_buttons;
  std::optional<RECT> thumbnail_clip;
  std::string thumbnail_tooltip;
};

// Each fails (false) for an invalid window.
bool SetOverlayIcon(HWND window, HICON icon, const std::string& description);  // null icon: no overlay
bool SetProgressState(HWND window, TBPFLAG state);
bool SetProgressValue(HWND window, uint64_t completed, uint64_t total);
// Adding works once per taskbar: a second add fails until the taskbar is re-created. More than
// kMaxThumbnailButtons buttons fail.
bool ThumbBarAddButtons(HWND window, const std::vector<ThumbnailButton>& buttons);
// Updates the buttons with the same ids; fails before they were added.
bool ThumbBarUpdateButtons(HWND window, const std::vector<ThumbnailButton>& buttons);
bool SetThumbnailClip(HWND window, std::optional<RECT> clip);  // none: the whole window
bool SetThumbnailTooltip(HWND window, const std::string& tooltip);

// The window's shell property store (application id, relaunch command and the like).
// An empty value removes the property.
bool SetWindowShellProperty(HWND window, const std::string& key, const std::string& value);
std::optional<std::string> GetWindowShellProperty(HWND window, const std::string& key);

// What the taskbar shows for a window and how it relaunches the application from it: the application identity,
// the icon (file and index), the relaunch command and its display name. Written to the window's shell properties
// under the keys below; an empty field removes its property.
struct TaskbarDetails {
  std::u16string app_id;
  std::string app_icon_path;
  int app_icon_index = 0;
  std::u16string relaunch_command;
  std::u16string relaunch_display_name;
};
inline constexpr char kAppIdProperty[] = "System.AppUserModel.ID";
inline constexpr char kRelaunchIconProperty[] = "System.AppUserModel.RelaunchIconResource";
inline constexpr char kRelaunchCommandProperty[] = "System.AppUserModel.RelaunchCommand";
inline constexpr char kRelaunchDisplayNameProperty[] = "System.AppUserModel.RelaunchDisplayNameResource";
// False for an invalid window.
bool SetWindowTaskbarDetails(HWND window, const TaskbarDetails& details);

// The record of a live window (an empty record when nothing was set); none for an invalid window.
std::optional<TaskbarRecord> GetTaskbarRecord(HWND window);

// The number of the taskbar-created message (a registered message).
UINT TaskbarCreatedMessage();

// Called by the window code when a window is destroyed.
void ForgetTaskbarRecords(HWND window);
// The taskbar was re-created: thumbnail buttons may be added again.
void ResetThumbnailButtonsAfterTaskbarRestart();

}  // namespace win
