/*
 * Plays user and system actions against simulated windows by sending the matching messages
 * synchronously, so a window's procedure has run by the time a control returns. Both kinds of drag
 * share one helper, and the other window actions are one or two direct sends. The mouse, mutex,
 * module and hook controls send no window message themselves and call into win::internal instead.
 */
#include "engine/win/window_test_controls.h"

#include "engine/win/system_internal.h"
#include "engine/win/taskbar.h"
#include "engine/win/window.h"

namespace win {
namespace {

void Drag(HWND window, UINT message, WPARAM w, const RECT& proposed) {
  SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
  // A local copy, because the window's procedure may rewrite the rectangle through the pointer in
  // l.
  RECT rect = proposed;
  SendMessage(window, message, w, reinterpret_cast<LPARAM>(&rect));
  RECT current;
  // Compares what the procedure left in `rect` with the present rectangle. If a window 800 wide is
  // dragged to 900 and its handler puts 800 back, nothing differs and SetWindowPos is not called.
  if (GetWindowRect(window, &current) && !(rect == current))
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
  SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

void WindowTestControls::DragEdge(HWND window, WPARAM edge, const RECT& proposed) {
  Drag(window, WM_SIZING, edge, proposed);
}

void WindowTestControls::DragMove(HWND window, const RECT& proposed) { Drag(window, WM_MOVING, 0, proposed); }

void WindowTestControls::ClickCloseButton(HWND window) { SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

void WindowTestControls::DoubleClickCaption(HWND window) { SendMessage(window, WM_NCLBUTTONDBLCLK, HTCAPTION, 0); }

void WindowTestControls::ClickMinimize(HWND window) { SendMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); }
void WindowTestControls::ClickMaximize(HWND window) { SendMessage(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }
void WindowTestControls::ClickRestore(HWND window) { SendMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0); }

void WindowTestControls::RightClick(HWND window, const POINT& client_point) {
  // Each coordinate is packed into 16 bits, so -5 travels as 0xFFFB and the receiver has to
  // sign-extend it.
  SendMessage(window, WM_RBUTTONUP, 0, MAKELPARAM(client_point.x, client_point.y));
}

void WindowTestControls::EndSession(bool ending) {
  SendMessage(HWND_BROADCAST, WM_QUERYENDSESSION, 0, 0);
  // Sent whatever the windows answered to the query; `ending` alone decides the outcome.
  SendMessage(HWND_BROADCAST, WM_ENDSESSION, ending ? 1 : 0, 0);
}

void WindowTestControls::AppCommand(HWND window, int command) {
  SendMessage(window, WM_APPCOMMAND, reinterpret_cast<WPARAM>(window), MAKELPARAM(0, command));
}

void WindowTestControls::MoveMouse(const POINT& screen_point) {
  internal::DeliverLowLevelMouseEvent(WM_MOUSEMOVE, screen_point);
}

void WindowTestControls::SetNamedMutexExists(const std::string& name, bool exists) {
  if (exists) {
    internal::AddExternalMutex(name);
  } else {
    internal::RemoveExternalMutex(name);
  }
}

void WindowTestControls::SetModuleLoaded(const std::string& name, bool loaded) {
  if (loaded) {
    internal::AddLoadedModule(name);
  } else {
    internal::RemoveLoadedModule(name);
  }
}

LRESULT WindowTestControls::RequestAccessibleObject(HWND window, LPARAM object_id) {
  return SendMessage(window, WM_GETOBJECT, 0, object_id);
}

void WindowTestControls::RecreateTaskbar() {
  // Must precede the broadcast: windows that add their buttons again while handling the message
  // then do so after the reset.
  ResetThumbnailButtonsAfterTaskbarRestart();
  SendMessage(HWND_BROADCAST, TaskbarCreatedMessage(), 0, 0);
}

void WindowTestControls::ClickThumbnailButton(HWND window, UINT button_id) {
  SendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<int>(button_id), THBN_CLICKED), 0);
}

size_t WindowTestControls::MouseHookCount() { return internal::HookCount(); }

}  // namespace win
