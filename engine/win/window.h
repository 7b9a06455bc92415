#pragma once

// Simulated windows and window messages. With no display server here, windows are records kept by this
// module; what the system would do on screen is kept as state (rectangles, show state, focus), and every
// operation sends the window the messages the system sends, in the system's order:
//
//   SendMessage            runs the window's procedure at once (through its subclasses, newest first)
//   PostMessage            queues a task on the creating thread's task runner; dropped if the window is gone
//   HWND_BROADCAST         reaches top-level windows only (not message-only windows, not child windows)
//   SetWindowPos and the
//   show operations        WM_GETMINMAXINFO, WM_NCCALCSIZE, then WM_SIZE (with its type) and WM_MOVE
//   DestroyWindow          WM_DESTROY, the children destroyed, WM_NCDESTROY; the handle is invalid afterwards
//
// Rectangles are in physical screen pixels. A minimized window keeps its rectangle; a maximized one fills the
// work area of the display nearest to it (answered by the display service, see SetWorkAreaProvider).
//
// The default procedure (DefWindowProc) does what the system's does for the messages the runtime relies on:
// WM_CLOSE destroys the window, WM_SYSCOMMAND minimizes, maximizes, restores or closes, a double click on the
// caption maximizes or restores, WM_RBUTTONUP sends WM_CONTEXTMENU with the screen point.
//
// Windows belong to the thread that created them and are used there only.

#include <functional>
#include <string>

#include "engine/win/win_types.h"

namespace win {

struct WNDCLASSEX {
  WNDPROC lpfnWndProc = nullptr;
  const char* lpszClassName = nullptr;
};

// 0 when the class is registered already (with ERROR_ALREADY_EXISTS) or the record is incomplete.
ATOM RegisterClassEx(const WNDCLASSEX* window_class);
BOOL UnregisterClass(const char* class_name);

// `parent`: null for a top-level window, HWND_MESSAGE for a message-only window, or a window for a child
// (which the parent hears of through WM_PARENTNOTIFY). WS_VISIBLE shows the window at once. Null when the class
// is unknown or the parent is invalid.
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, void* create_param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Every top-level window (not message-only, no parent), oldest first; stops when the procedure answers FALSE.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM data);
BOOL EnumWindows(WNDENUMPROC procedure, LPARAM data);

LRESULT SendMessage(HWND window, UINT message, WPARAM w, LPARAM l);
BOOL PostMessage(HWND window, UINT message, WPARAM w, LPARAM l);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM w, LPARAM l);

// Only GWLP_USERDATA is kept; Set returns the previous value.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND window, int index);

HWND GetParent(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
// The client area: the window rectangle as the last WM_NCCALCSIZE left it, from (0, 0).
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// The keyboard focus: WM_KILLFOCUS to the window losing it, then WM_SETFOCUS to the one taking it.
HWND SetFocus(HWND window);
HWND GetFocus();

// Fails (with ERROR_INVALID_PARAMETER) unless `placement->length` is 44.
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// Stores the normal position; a window in the normal state moves there (with the messages of a move).
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

BOOL SetWindowText(HWND window, const char* text);
std::string GetWindowText(HWND window);

// The window's system menu with its items (SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_RESTORE), all enabled at
// first. EnableMenuItem answers the item's previous state, or -1 when there is no such item.
HMENU GetSystemMenu(HWND window, BOOL revert);
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's MF_GRAYED | MF_DISABLED bits, or -1 when there is no such item.
int GetMenuState(HMENU menu, UINT item, UINT flags);

// Subclassing: the newest subclass sees a message first; DefSubclassProc passes it to the next older one and
// finally to the window procedure. Setting an existing (procedure, id) pair again replaces its reference data.
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR reference_data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM w, LPARAM l);

// The work area of the display nearest to a rectangle (physical pixels). Without a provider: 1920 x 1040 at
// the origin. The display service installs one while it is installed.
using WorkAreaProvider = std::function<RECT(const RECT& window_rect)>;
void SetWorkAreaProvider(WorkAreaProvider provider);
RECT GetWorkAreaNearest(const RECT& window_rect);

// The current thread's last error, as the functions above set it.
DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace win
