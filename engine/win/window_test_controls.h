#pragma once

// User actions on simulated windows, for tests (test builds only). Each sends the messages the system sends
// for the action, in its order, so the window's procedure sees what it would see on Windows.

#include <string>

#include "engine/win/win_types.h"

namespace win {

class WindowTestControls {
 public:
  WindowTestControls() = delete;

  // A drag of a border or corner (`edge`: WMSZ_*) that proposes `proposed` (screen pixels): WM_ENTERSIZEMOVE,
  // WM_SIZING with the rectangle (which the window may rewrite), the resulting size and move messages,
  // WM_EXITSIZEMOVE.
  static void DragEdge(HWND window, WPARAM edge, const RECT& proposed);
  // A drag of the caption: the same with WM_MOVING.
  static void DragMove(HWND window, const RECT& proposed);
  // The close button: WM_SYSCOMMAND with SC_CLOSE.
  static void ClickCloseButton(HWND window);
  // A double click on the caption: WM_NCLBUTTONDBLCLK with HTCAPTION.
  static void DoubleClickCaption(HWND window);
  // The minimize, maximize and restore buttons: WM_SYSCOMMAND with SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE.
  static void ClickMinimize(HWND window);
  static void ClickMaximize(HWND window);
  static void ClickRestore(HWND window);
  // A right click at a client point: WM_RBUTTONUP (coordinates may be negative).
  static void RightClick(HWND window, const POINT& client_point);
  // The user's session ends (or its end was cancelled): WM_QUERYENDSESSION, then WM_ENDSESSION with `ending`,
  // to every top-level window.
  static void EndSession(bool ending);
  // An application command (a media key, a mouse's back button): WM_APPCOMMAND with the command in the high
  // word of l.
  static void AppCommand(HWND window, int command);
  // The mouse moves to a screen point: the low-level mouse hooks see WM_MOUSEMOVE.
  static void MoveMouse(const POINT& screen_point);
  // A screen reader's named mutex, or one of its modules loaded into this process.
  static void SetNamedMutexExists(const std::string& name, bool exists);
  static void SetModuleLoaded(const std::string& name, bool loaded);
  // A screen reader asks for one of the window's accessibility objects: WM_GETOBJECT.
  static LRESULT RequestAccessibleObject(HWND window, LPARAM object_id);
  // The taskbar was re-created: the taskbar-created message to every top-level window.
  static void RecreateTaskbar();
  // A click on a thumbnail-toolbar button.
  static void ClickThumbnailButton(HWND window, UINT button_id);
  static size_t MouseHookCount();
};

}  // namespace win
