/*
 * Simulates the window manager in memory: window classes, window records, focus, subclass chains
 * and the messages that state changes cause. A handle is a key into one shared map, and
 * SendMessage runs the window's newest subclass at once on the calling thread, each
 * DefSubclassProc call stepping down until the window procedure is reached. Moves, maximizing and
 * restoring go through ApplyRect, which updates the record and sends the size and move messages.
 * Handlers may destroy windows at any point, so a record pointer must be looked up again after a
 * message is sent.
 */
#include "engine/win/window.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/win/taskbar.h"
#include "engine/win/window_registry.h"

namespace win {
namespace {

using internal::WindowRecord;

struct State {
  // Maps a class name to its procedure. Windows copy the procedure when created, so unregistering
  // a class does not affect those already made.
  std::map<std::string, WNDPROC> classes;
  std::map<uintptr_t, std::unique_ptr<WindowRecord>> windows;  // by handle value, in creation order
  // Grows by 4 per window and never goes back: the first window gets 0x10010, the second 0x10014.
  // This is what keeps old handles invalid for good.
  uintptr_t next_handle = 0x10010;
  HWND focus = nullptr;
  WorkAreaProvider work_area_provider;
  // The subclass currently running per window: DefSubclassProc continues below it.
  std::vector<std::pair<HWND, size_t>> subclass_stack;
};

State& GetState() {
  static base::NoDestructor<State> state;
  return *state;
}

thread_local DWORD g_last_error = ERROR_SUCCESS;

// Leaves the last error alone, which suits plain queries such as IsWindow; FindOrFail is for calls
// that must report a bad handle.
WindowRecord* Find(HWND handle) {
  State& state = GetState();
  const auto found = state.windows.find(reinterpret_cast<uintptr_t>(handle));
  return found == state.windows.end() ? nullptr : found->second.get();
}

WindowRecord* FindOrFail(HWND handle) {
  WindowRecord* record = Find(handle);
  if (!record) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return record;
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// Runs the subclass at `index` (or, below the oldest, the window procedure).
LRESULT CallAt(HWND window, size_t index, UINT message, WPARAM w, LPARAM l) {
  // The index counts the subclasses still to run. With two subclasses, SendMessage starts at 2 and
  // runs subclasses[1]; DefSubclassProc then calls with 1, which runs subclasses[0], and next with
  // 0, which runs the window procedure.
  WindowRecord* record = Find(window);
  if (!record) return 0;
  if (index == 0) return record->procedure(window, message, w, l);
  // Copied, because the procedure may remove itself or destroy the window, either of which
  // invalidates a reference into the list.
  const internal::Subclass subclass = record->subclasses[index - 1];
  State& state = GetState();
  // Pushed only while the subclass runs, so nested sends stack up and DefSubclassProc finds its
  // caller nearest the top. Each push needs its pop.
  state.subclass_stack.emplace_back(window, index - 1);
  const LRESULT result = subclass.procedure(window, message, w, l, subclass.id, subclass.reference_data);
  state.subclass_stack.pop_back();
  return result;
}

// Sends the messages of a change of the window rectangle.
void ApplyRect(HWND window, const RECT& new_rect, WPARAM size_type) {
  WindowRecord* record = Find(window);
  if (!record) return;
  // Compared with the rectangle before the change began: the window may move itself while it answers.
  const RECT old_rect = record->rect;
  MINMAXINFO min_max;
  min_max.ptMaxSize = {Width(new_rect), Height(new_rect)};
  min_max.ptMaxTrackSize = {0x7fffffff, 0x7fffffff};
  SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&min_max));
  RECT proposed = new_rect;
  SendMessage(window, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&proposed));
  // Both messages above run handlers that may have destroyed the window, so the old pointer cannot
  // be used.
  record = Find(window);
  if (!record) return;
  const bool moved = old_rect.left != new_rect.left || old_rect.top != new_rect.top;
  // Size and position are compared separately. Going from {100,100,500,400} to {150,100,550,400}
  // is only a move, since both are 400 by 300, and sends WM_MOVE without WM_SIZE.
  const bool sized = Width(old_rect) != Width(new_rect) || Height(old_rect) != Height(new_rect);
  record->rect = new_rect;
  // The client area is what WM_NCCALCSIZE left of the window rectangle.
  record->client = {0, 0, std::max(0, Width(proposed)), std::max(0, Height(proposed))};
  // Copied out because the WM_SIZE handler may destroy the record before the rest of the function
  // runs.
  const int client_width = record->client.right;
  const int client_height = record->client.bottom;
  // A size type other than SIZE_RESTORED is announced even when the dimensions stay the same, as
  // when a minimized window returns to maximized.
  if (sized || size_type != SIZE_RESTORED)
    SendMessage(window, WM_SIZE, size_type, MAKELPARAM(client_width, client_height));
  if (moved) SendMessage(window, WM_MOVE, 0, MAKELPARAM(new_rect.left, new_rect.top));
}

void SetVisible(HWND window, bool visible) {
  WindowRecord* record = Find(window);
  if (!record || record->visible == visible) return;
  // Sent before the flag changes, so a handler that asks IsWindowVisible still gets the old state.
  SendMessage(window, WM_SHOWWINDOW, visible ? 1 : 0, 0);
  if (WindowRecord* after = Find(window)) after->visible = visible;
}

void Minimize(HWND window) {
  WindowRecord* record = Find(window);
  if (!record || record->minimized) return;
  // Remembered so that Restore can return to the maximized state. The rectangle and client area
  // are left as they were, and Restore relies on them.
  record->restore_to_maximized = record->maximized;
  record->minimized = true;
  record->maximized = false;
  SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
}

void Maximize(HWND window) {
  WindowRecord* record = Find(window);
  if (!record) return;
  // Saved only from the normal state; maximizing an already maximized window would otherwise
  // overwrite the normal rectangle with the work area.
  if (!record->minimized && !record->maximized) record->normal_rect = record->rect;
  const RECT work_area = GetWorkAreaNearest(record->rect);
  record->minimized = false;
  record->maximized = true;
  ApplyRect(window, work_area, SIZE_MAXIMIZED);
}

// Undoes one step: a window minimized while maximized becomes maximized again, one minimized from
// normal becomes normal, and a maximized one returns to its normal rectangle. A normal window is
// left alone without messages.
void Restore(HWND window) {
  WindowRecord* record = Find(window);
  if (!record) return;
  if (record->minimized && record->restore_to_maximized) {
    record->minimized = false;
    record->maximized = true;
    ApplyRect(window, record->rect, SIZE_MAXIMIZED);
    return;
  }
  if (!record->minimized && !record->maximized) return;
  const bool was_minimized = record->minimized;
  record->minimized = false;
  record->maximized = false;
  if (was_minimized) {
    // Sent directly because the rectangle did not change while minimized: ApplyRect would see no
    // new size with SIZE_RESTORED and send no WM_SIZE.
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(record->client.right, record->client.bottom));
    return;
  }
  ApplyRect(window, record->normal_rect, SIZE_RESTORED);
}

}  // namespace

namespace internal {

WindowRecord* FindWindow(HWND handle) { return Find(handle); }

// Returns a snapshot, so callers can loop while handlers create or destroy windows. Each handle
// must be looked up again before use.
std::vector<HWND> AllWindows() {
  std::vector<HWND> handles;
  for (const auto& [value, record] : GetState().windows) handles.push_back(record->handle);
  return handles;
}

bool IsTopLevel(const WindowRecord& record) { return !record.message_only && !record.parent; }

}  // namespace internal

ATOM RegisterClassEx(const WNDCLASSEX* window_class) {
  if (!window_class || !window_class->lpfnWndProc || !window_class->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& state = GetState();
  // emplace does not overwrite, so registering a name twice fails and the first procedure stays in
  // force.
  if (!state.classes.emplace(window_class->lpszClassName, window_class->lpfnWndProc).second) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return 0;
  }
  // Atoms of window classes start at 0xC000.
  return static_cast<ATOM>(0xC000 + state.classes.size());
}

BOOL UnregisterClass(const char* class_name) { return GetState().classes.erase(class_name) > 0; }

HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, void* create_param) {
  State& state = GetState();
  // A null class name is treated like an unregistered one. The parent must be null, HWND_MESSAGE
  // or a live window.
  const auto found = class_name ? state.classes.find(class_name) : state.classes.end();
  const bool message_only = parent == HWND_MESSAGE;
  if (found == state.classes.end() || (parent && !message_only && !Find(parent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto record = std::make_unique<WindowRecord>();
  record->handle = reinterpret_cast<HWND>(state.next_handle);
  state.next_handle += 4;
  record->class_name = class_name;
  record->procedure = found->second;
  // Visibility lives in its own flag, which starts out false; ShowWindow at the end turns it on
  // and sends WM_SHOWWINDOW.
  record->style = style & ~WS_VISIBLE;
  record->ex_style = ex_style;
  record->parent = message_only ? nullptr : parent;
  record->message_only = message_only;
  // Negative sizes count as zero, so right and bottom never fall before left and top: x 10 with
  // width -5 gives left 10 and right 10.
  record->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  record->client = {0, 0, std::max(width, 0), std::max(height, 0)};
  record->normal_rect = record->rect;
  record->enabled = !(style & WS_DISABLED);
  record->text = window_name ? window_name : "";
  record->system_menu = {{static_cast<UINT>(SC_MINIMIZE), 0},
                         {static_cast<UINT>(SC_MAXIMIZE), 0},
                         {static_cast<UINT>(SC_CLOSE), 0},
                         {static_cast<UINT>(SC_RESTORE), 0}};
  // Ties the window to the creating thread's task runner, which PostMessage needs. Without one the
  // window can still be sent messages directly.
  if (base::SingleThreadTaskRunner::CurrentDefaultHandle::IsSet())
    record->task_runner = base::SingleThreadTaskRunner::CurrentDefaultHandle::Get();
  const HWND handle = record->handle;
  // Must come before the first message, since SendMessage finds the window through this map. The
  // local record is empty from here on, hence the separate copy of the handle.
  state.windows.emplace(reinterpret_cast<uintptr_t>(handle), std::move(record));

  // The caller's create_param travels as the l-parameter itself, here and in WM_CREATE, not
  // wrapped in a structure.
  SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(create_param));
  RECT client = Find(handle)->rect;
  SendMessage(handle, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&client));
  if (WindowRecord* created = Find(handle)) created->client = {0, 0, Width(client), Height(client)};
  // A handler refuses creation by returning -1. The window is then taken down the usual way, so it
  // still gets WM_DESTROY and WM_NCDESTROY, and the caller gets null.
  if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(create_param)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // The parent hears of the child only once WM_CREATE has succeeded. Message-only windows have no
  // parent to tell.
  if (parent && !message_only)
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), reinterpret_cast<LPARAM>(handle));
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  // A handler may call DestroyWindow again while destruction runs; the repeat counts as success
  // and does nothing.
  if (record->destroying) return 1;
  record->destroying = true;
  State& state = GetState();
  // Focus is dropped silently, without WM_KILLFOCUS.
  if (state.focus == window) state.focus = nullptr;
  SendMessage(window, WM_DESTROY, 0, 0);
  // Children go after the parent's WM_DESTROY and before its WM_NCDESTROY. The list is taken here
  // so that it includes children made while WM_DESTROY was handled.
  for (HWND child : internal::AllWindows()) {
    const WindowRecord* child_record = Find(child);
    if (child_record && child_record->parent == window) DestroyWindow(child);
  }
  SendMessage(window, WM_NCDESTROY, 0, 0);
  // Follows the last message because the window is still valid during WM_NCDESTROY and a handler
  // could write taskbar records then. The window's own record is erased last.
  ForgetTaskbarRecords(window);
  state.windows.erase(reinterpret_cast<uintptr_t>(window));
  return 1;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

// Visits top-level windows in creation order, leaving out those created during the walk. A zero
// from the procedure stops it, but the result is 1 either way.
BOOL EnumWindows(WNDENUMPROC procedure, LPARAM data) {
  for (HWND handle : internal::AllWindows()) {
    // A procedure may destroy windows, including ones not reached yet.
    internal::WindowRecord* record = Find(handle);
    if (!record || !internal::IsTopLevel(*record)) continue;
    if (!procedure(handle, data)) break;
  }
  return 1;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (window == HWND_BROADCAST) {
    // Goes to the windows that existed when the broadcast began, skipping any destroyed by an
    // earlier recipient. The individual answers are discarded.
    for (HWND handle : internal::AllWindows()) {
      const WindowRecord* record = Find(handle);
      if (record && internal::IsTopLevel(*record)) SendMessage(handle, message, w, l);
    }
    return 0;
  }
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  return CallAt(window, record->subclasses.size(), message, w, l);
}

BOOL PostMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (window == HWND_BROADCAST) {
    for (HWND handle : internal::AllWindows()) {
      const WindowRecord* record = Find(handle);
      if (record && internal::IsTopLevel(*record)) PostMessage(handle, message, w, l);
    }
    return 1;
  }
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  // Posting runs the message later as a task on the creating thread's runner, so a window without
  // a runner stops the program here.
  CHECK(record->task_runner) << "a window made without a task runner cannot take posted messages";
  return record->task_runner->PostTask(base::BindOnce(
      [](HWND window, UINT message, WPARAM w, LPARAM l) {
        // The handle may have gone while the message waited; a handle is never reused, so the test is safe.
        if (Find(window)) SendMessage(window, message, w, l);
      },
      window, message, w, l));
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // Masks off the low four bits before comparing: 0xF032 becomes 0xF030, which is SC_MAXIMIZE.
      switch (w & 0xFFF0) {
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          return 0;
        case SC_CLOSE:
          // Goes through WM_CLOSE instead of destroying directly, so the window's procedure or a
          // subclass can handle the request and stay open.
          SendMessage(window, WM_CLOSE, 0, 0);
          return 0;
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // Turned into a system command so that the window can intercept it; the command toggles
      // between maximized and restored.
      if (w == HTCAPTION) SendMessage(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, l);
      return 0;
    case WM_RBUTTONUP: {
      // The click arrives in client coordinates, but WM_CONTEXTMENU carries screen ones: (10,20)
      // in a window at (100,200) becomes (110,220).
      POINT point{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ClientToScreen(window, &point);
      SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(point.x, point.y));
      return 0;
    }
    case WM_NCCREATE:
      return 1;
    case WM_QUERYENDSESSION:
      return 1;
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  WindowRecord* record = FindOrFail(window);
  if (!record || index != GWLP_USERDATA) return 0;
  // Returns the value replaced. Zero can therefore mean either a failure or a previous value of
  // zero.
  return std::exchange(record->user_data, value);
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  WindowRecord* record = FindOrFail(window);
  if (!record || index != GWLP_USERDATA) return 0;
  return record->user_data;
}

HWND GetParent(HWND window) {
  WindowRecord* record = FindOrFail(window);
  return record ? record->parent : nullptr;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  WindowRecord* record = FindOrFail(window);
  if (!record || !rect) return 0;
  *rect = record->rect;
  return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  WindowRecord* record = FindOrFail(window);
  if (!record || !rect) return 0;
  *rect = record->client;
  return 1;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  WindowRecord* record = FindOrFail(window);
  if (!record || !point) return 0;
  point->x -= record->rect.left;
  point->y -= record->rect.top;
  return 1;
}

// The client origin is taken to be the window rectangle's top-left corner; ScreenToClient is the
// exact inverse.
BOOL ClientToScreen(HWND window, POINT* point) {
  WindowRecord* record = FindOrFail(window);
  if (!record || !point) return 0;
  point->x += record->rect.left;
  point->y += record->rect.top;
  return 1;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  // Starts from the current rectangle, so whatever a flag excludes keeps its value. Moving a 300
  // by 200 window to (50,60) with SWP_NOSIZE gives {50,60,350,260}.
  RECT rect = record->rect;
  if (!(flags & SWP_NOMOVE)) rect = {x, y, x + Width(rect), y + Height(rect)};
  if (!(flags & SWP_NOSIZE))
    rect = {rect.left, rect.top, rect.left + std::max(width, 0), rect.top + std::max(height, 0)};
  // A window moved while maximized or minimized is in the normal state afterwards, where the system keeps it.
  if (!record->minimized) record->maximized = false;
  if (!record->minimized) record->normal_rect = rect;
  ApplyRect(window, rect, SIZE_RESTORED);
  return 1;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND window, int command) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  // Read before any message goes out, since a handler may destroy the record. The result is the
  // earlier visibility, not success, so 0 is normal for a hidden window.
  const BOOL was_visible = record->visible;
  switch (command) {
    case SW_HIDE:
      SetVisible(window, false);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      SetVisible(window, true);
      Minimize(window);
      break;
    // Also serves SW_MAXIMIZE, which has the same value, 3.
    case SW_SHOWMAXIMIZED:
      SetVisible(window, true);
      Maximize(window);
      break;
    case SW_RESTORE:
      SetVisible(window, true);
      Restore(window);
      break;
    // Other commands, such as SW_SHOW, make the window visible and leave its minimized or
    // maximized state alone.
    default:
      SetVisible(window, true);
      break;
  }
  return was_visible;
}

BOOL IsWindowVisible(HWND window) {
  const WindowRecord* record = Find(window);
  return record && record->visible;
}

BOOL IsIconic(HWND window) {
  const WindowRecord* record = Find(window);
  return record && record->minimized;
}

BOOL IsZoomed(HWND window) {
  const WindowRecord* record = Find(window);
  return record && record->maximized;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  const bool was_disabled = !record->enabled;
  // Compares truth values, so any nonzero argument means enable, and WM_ENABLE is sent only on a
  // real change.
  if (record->enabled != (enable != 0)) {
    record->enabled = enable != 0;
    SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
  }
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  const WindowRecord* record = Find(window);
  return record && record->enabled;
}

HWND SetFocus(HWND window) {
  State& state = GetState();
  if (window && !FindOrFail(window)) return nullptr;
  const HWND previous = state.focus;
  if (previous == window) return previous;
  // Set before the messages, so GetFocus already gives the new window inside both handlers. Each
  // message carries the other window in its w-parameter.
  state.focus = window;
  if (previous && Find(previous)) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // Checked again because the WM_KILLFOCUS handler may have destroyed the window receiving focus.
  if (window && Find(window)) SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return GetState().focus; }

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  // The caller must fill in length beforehand; a record left at its default of 0 is rejected.
  if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  placement->flags = 0;
  placement->showCmd = record->minimized ? SW_SHOWMINIMIZED : record->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  placement->ptMinPosition = {-1, -1};
  placement->ptMaxPosition = {-1, -1};
  // Reports where the window sits in its normal state, so a maximized window gives its saved
  // rectangle, not the work area.
  placement->rcNormalPosition = (record->minimized || record->maximized) ? record->normal_rect : record->rect;
  return 1;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  record->normal_rect = placement->rcNormalPosition;
  // A maximized window keeps its present rectangle; the new one takes effect when it is restored.
  if (!record->minimized && !record->maximized) ApplyRect(window, placement->rcNormalPosition, SIZE_RESTORED);
  return 1;
}

BOOL SetWindowText(HWND window, const char* text) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  record->text = text ? text : "";
  return 1;
}

std::string GetWindowText(HWND window) {
  const WindowRecord* record = Find(window);
  return record ? record->text : std::string();
}

// A system menu handle is its window's handle value: menus live and die with their windows.
HMENU GetSystemMenu(HWND window, BOOL revert) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return nullptr;
  if (revert) {
    // Reverting enables every item again and returns null, so a caller wanting the handle must
    // pass zero for revert.
    for (auto& [item, state] : record->system_menu) state = 0;
    return nullptr;
  }
  return reinterpret_cast<HMENU>(window);
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  WindowRecord* record = Find(reinterpret_cast<HWND>(menu));
  if (!record) return -1;
  const auto found = record->system_menu.find(item);
  if (found == record->system_menu.end()) return -1;
  const int previous = static_cast<int>(found->second);
  // Only the grayed and disabled bits are kept, so MF_ENABLED clears the state. Graying a fresh
  // SC_CLOSE returns 0, and the next call for it returns 1.
  found->second = flags & (MF_GRAYED | MF_DISABLED);
  return previous;
}

int GetMenuState(HMENU menu, UINT item, UINT) {
  WindowRecord* record = Find(reinterpret_cast<HWND>(menu));
  if (!record) return -1;
  const auto found = record->system_menu.find(item);
  return found == record->system_menu.end() ? -1 : static_cast<int>(found->second);
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR reference_data) {
  WindowRecord* record = FindOrFail(window);
  if (!record || !procedure) return 0;
  for (internal::Subclass& subclass : record->subclasses) {
    // Procedure and id together identify a subclass. Setting the same pair again changes only its
    // data and keeps its place in the chain; a new pair is appended and runs first.
    if (subclass.procedure == procedure && subclass.id == id) {
      subclass.reference_data = reference_data;
      return 1;
    }
  }
  record->subclasses.push_back({procedure, id, reference_data});
  return 1;
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
  WindowRecord* record = FindOrFail(window);
  if (!record) return 0;
  auto& subclasses = record->subclasses;
  const auto found = std::find_if(subclasses.begin(), subclasses.end(), [&](const internal::Subclass& subclass) {
    return subclass.procedure == procedure && subclass.id == id;
  });
  if (found == subclasses.end()) return 0;
  subclasses.erase(found);
  return 1;
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  State& state = GetState();
  // The innermost running subclass of this window is the caller; continue below it.
  for (auto running = state.subclass_stack.rbegin(); running != state.subclass_stack.rend(); ++running) {
    if (running->first == window) return CallAt(window, running->second, message, w, l);
  }
  // Outside a running subclass of this window there is nothing to continue from, so the message
  // goes straight to the window procedure.
  return CallAt(window, 0, message, w, l);
}

void SetWorkAreaProvider(WorkAreaProvider provider) { GetState().work_area_provider = std::move(provider); }

RECT GetWorkAreaNearest(const RECT& window_rect) {
  const WorkAreaProvider& provider = GetState().work_area_provider;
  // Without a provider, each rectangle gets the same fixed work area of 1920 by 1040 at the
  // origin.
  return provider ? provider(window_rect) : RECT{0, 0, 1920, 1040};
}

// Kept per thread. Successful calls here do not reset it, so it means something only right after a
// failure.
DWORD GetLastError() { return g_last_error; }
void SetLastError(DWORD error) { g_last_error = error; }

}  // namespace win
