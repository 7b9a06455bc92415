/*
 * Carries out window operations on the toolkit's widget and turns raw window messages into the
 * notifications of the base class. PreHandleMessage sees each message first, and the size, drag
 * and placement handlers it calls share state: the last show state, the saved normal placement,
 * the drag flags and the bounds waiting for a drag to end. Calls that change the window during a
 * drag therefore act later than the same calls outside one. Mouse forwarding is shared by the
 * whole process through one set of windows and one hook, which a window must leave before it is
 * destroyed.
 */
#include "src/browser/window/win/platform_window_win.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/browser_accessibility_state.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_win.h"
#include "engine/ui/views/widget/widget.h"
#include "engine/win/system.h"
#include "engine/win/taskbar.h"
#include "engine/win/window.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/window/win/app_command_names.h"

namespace browser {
namespace {

// The windows that forward mouse moves, and the one low-level hook they share while the set is not empty.
struct Forwarding {
  // Raw pointers, used by MouseHook on mouse moves: a window must be erased before it dies, which
  // both the destructor and OnWidgetDestroyed see to.
  std::set<PlatformWindowWin*> windows;
  win::HHOOK hook = nullptr;
};

Forwarding& GetForwarding() {
  // Never destroyed, so a hook call late in the program's exit still finds valid state.
  static base::NoDestructor<Forwarding> forwarding;
  return *forwarding;
}

// The system identifies a subclass by its procedure and this id together, so installing and
// removing must use the same pair.
constexpr win::UINT_PTR kForwardingSubclassId = 1;

gfx::Rect ToGfx(const win::RECT& rect) {
  gfx::Rect result;
  result.SetByBounds(rect.left, rect.top, rect.right, rect.bottom);
  return result;
}

win::RECT ToWin(const gfx::Rect& rect) { return {rect.x(), rect.y(), rect.right(), rect.bottom()}; }

// The system's sizing edges 1 to 8 (left, right, top, top-left, top-right, bottom, bottom-left, bottom-right).
ui::ResizeEdge ToResizeEdge(win::WPARAM edge) {
  switch (edge) {
    case win::WMSZ_LEFT:
      return ui::ResizeEdge::kLeft;
    case win::WMSZ_RIGHT:
      return ui::ResizeEdge::kRight;
    case win::WMSZ_TOP:
      return ui::ResizeEdge::kTop;
    case win::WMSZ_TOPLEFT:
      return ui::ResizeEdge::kTopLeft;
    case win::WMSZ_TOPRIGHT:
      return ui::ResizeEdge::kTopRight;
    case win::WMSZ_BOTTOM:
      return ui::ResizeEdge::kBottom;
    case win::WMSZ_BOTTOMLEFT:
      return ui::ResizeEdge::kBottomLeft;
    default:
      return ui::ResizeEdge::kBottomRight;
  }
}

// Looks for the mutex first, then for each module in this process. A module loaded only in other
// processes is not found.
bool ScreenReaderRunning() {
  const win::HANDLE mutex = win::CreateMutex(nullptr, 0, kScreenReaderMutexName);
  // Read before CloseHandle, which may change the last error. Creating a mutex whose name is taken
  // still succeeds, so the error code and not the handle tells whether it existed.
  const bool existed = win::GetLastError() == win::ERROR_ALREADY_EXISTS;
  // A handle left open would keep the name alive, and later checks would then find a mutex that no
  // screen reader holds any more.
  if (mutex) win::CloseHandle(mutex);
  if (existed) return true;
  for (const char* module_name : kScreenReaderModuleNames) {
    void* module = nullptr;
    // The flag leaves the module's reference count alone, so there is nothing to free afterwards.
    if (win::GetModuleHandleEx(win::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, module_name, &module)) return true;
  }
  return false;
}

}  // namespace

PlatformWindowWin::PlatformWindowWin(browser::OpenWindowList* window_list, const ConstructionOptions& options,
                                     browser::PlatformWindow* parent, const gfx::Rect& bounds)
    : PlatformWindow(window_list, options, parent), taskbar_created_message_(win::TaskbarCreatedMessage()) {
  DCHECK_ON_MAIN_THREAD();
  views::Widget::InitParams params;
  params.bounds = bounds;
  params.delegate = this;
  // Set before Init, because creating the window can already send messages to PreHandleMessage;
  // the members that it reads are initialized by then.
  params.message_handler = this;
  widget()->Init(params);
}

PlatformWindowWin::~PlatformWindowWin() {
  DCHECK_ON_MAIN_THREAD();
  // Takes this window out of the shared set while it is still whole. If CloseNow leads to
  // OnWidgetDestroyed, the second call there finds forwarding off and does nothing.
  SetForwardMouseMessages(false);
  // The widget's window goes before this class does: its last messages must not reach a half-destroyed window.
  if (widget()->GetNativeWindow()) widget()->CloseNow();
}

void PlatformWindowWin::Close() {
  // Sent, not posted: the call returns only after the window procedure has dealt with the message.
  if (win::HWND window = GetNativeHandle()) win::SendMessage(window, win::WM_CLOSE, 0, 0);
}

void PlatformWindowWin::CloseImmediately() {
  if (GetNativeHandle()) {
    widget()->CloseNow();
  } else {
    // With no native window there is no destruction to report the closing, so it is reported here;
    // otherwise OnWidgetDestroyed does it.
    NotifyWindowClosed();
  }
}

void PlatformWindowWin::Focus(bool focus) {
  if (focus && !IsFlagO()) return;
  if (focus) {
    widget()->Activate();
  } else {
    widget()->Deactivate();
  }
}

bool PlatformWindowWin::IsFocused() const { return widget()->IsActive(); }
bool PlatformWindowWin::IsVisible() const { return widget()->IsVisible(); }
bool PlatformWindowWin::IsMinimized() const { return widget()->IsMinimized(); }
bool PlatformWindowWin::IsMaximized() const { return widget()->IsMaximized(); }
bool PlatformWindowWin::IsFullScreen() const { return widget()->IsFullscreen(); }
bool PlatformWindowWin::IsResizable() const { return widget()->IsResizable(); }

void PlatformWindowWin::SetBounds(const gfx::Rect& bounds, bool) {
  // During the user's drag the system owns the rectangle; the bounds are applied when the drag ends.
  if (resizing_ || moving_) {
    // Only the latest request survives: of two calls during one drag, the second wins. A drag step
    // that is held back drops it as well.
    pending_bounds_ = bounds;
    return;
  }
  widget()->SetBounds(bounds);
}

gfx::Rect PlatformWindowWin::GetBounds() const { return widget()->GetWindowBoundsInScreen(); }

// The simulated windows draw no frame of their own: the client area is the whole window.
gfx::Rect PlatformWindowWin::ContentBoundsToWindowBounds(const gfx::Rect& bounds) const { return bounds; }
gfx::Rect PlatformWindowWin::WindowBoundsToContentBounds(const gfx::Rect& bounds) const { return bounds; }

void PlatformWindowWin::Show() {
  // Read before showing, since afterwards the window counts as visible and a real change could not
  // be told from a repeated call.
  const bool was_visible = IsVisible();
  widget()->Show();
  if (!was_visible) NotifyShow();
}

void PlatformWindowWin::ShowSecondForm() {
  const bool was_visible = IsVisible();
  widget()->ShowInactive();
  if (!was_visible) NotifyShow();
}

void PlatformWindowWin::Hide() { widget()->Hide(); }

gfx::Rect PlatformWindowWin::GetNormalBounds() const { return widget()->GetRestoredBounds(); }

void PlatformWindowWin::Maximize() {
  if (transparent()) {
    // The system would draw a transparent window's maximized frame wrongly: fill the work area instead.
    restore_bounds_ = GetBounds();
    widget()->SetBounds(display::ScreenWin::GetDisplayNearestWindow(GetNativeHandle()).work_area());
    // A plain change of bounds brings no maximized size message, so HandleSizeEvent would not
    // report this; last_show_state_ stays as it was.
    NotifyMaximize();
    return;
  }
  if (IsVisible()) {
    widget()->Maximize();
    return;
  }
  // The maximize notification follows from the size message.
  widget()->ShowInState(views::Widget::ShowState::kMaximized, gfx::Rect());
  // This path starts from a hidden window, so the show notification is due here too.
  NotifyShow();
}

void PlatformWindowWin::Unmaximize() {
  if (transparent()) {
    // Empty until a transparent window has been maximized: the bounds then stay, but the
    // notification is still sent.
    if (!restore_bounds_.IsEmpty()) widget()->SetBounds(restore_bounds_);
    NotifyUnmaximize();
    return;
  }
  widget()->Restore();
}

void PlatformWindowWin::Minimize() { widget()->Minimize(); }
void PlatformWindowWin::Restore() { widget()->Restore(); }

void PlatformWindowWin::SetFullScreen(bool fullscreen) {
  // Flag E blocks only entering; leaving is possible without it. A call that asks for the present
  // state ends here, so it sends no second notification.
  if (fullscreen == IsFullScreen() || (fullscreen && !IsFlagE())) return;
  widget()->SetFullscreen(fullscreen);
  if (fullscreen) {
    last_show_state_ = kFullscreen;
    NotifyEnterFullScreen();
  } else {
    // Leaving is reported by OnWidgetLeftFullscreen, not here.
    last_show_state_ = kNormal;
  }
}

void PlatformWindowWin::SetResizable(bool resizable) { widget()->SetResizable(resizable); }

void PlatformWindowWin::SetEnabled(bool enabled) {
  if (win::HWND window = GetNativeHandle()) win::EnableWindow(window, enabled ? 1 : 0);
}

bool PlatformWindowWin::IsEnabled() const { return win::IsWindowEnabled(GetNativeHandle()); }

void PlatformWindowWin::Center() {
  const gfx::Rect work_area = display::ScreenWin::GetDisplayNearestWindow(GetNativeHandle()).work_area();
  gfx::Rect bounds = GetBounds();
  // In a work area of 1920 by 1040 at the origin, an 800 by 600 window goes to (560, 220). Adding
  // the area's own origin keeps this right on a second display.
  bounds.set_origin(gfx::Point(work_area.x() + (work_area.width() - bounds.width()) / 2,
                               work_area.y() + (work_area.height() - bounds.height()) / 2));
  SetBounds(bounds, false);
}

content::DesktopMediaID PlatformWindowWin::GetMediaSourceId() const {
  return {content::DesktopMediaID::Type::kWindow, static_cast<int64_t>(reinterpret_cast<uintptr_t>(GetNativeHandle())),
          content::DesktopMediaID::kNullId};
}

std::array<uint8_t, 8> PlatformWindowWin::GetNativeWindowHandle() const {
  const uint64_t value = reinterpret_cast<uintptr_t>(GetNativeHandle());
  std::array<uint8_t, 8> bytes;
  // Lowest byte first, whatever the machine's byte order: the handle 0x1234 gives 0x34, 0x12 and
  // six zero bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

void PlatformWindowWin::SetProgressBar(double progress, int mode) {
  const win::HWND window = GetNativeHandle();
  if (!window) return;
  // The order of the tests matters: a negative progress removes the bar in any mode, and mode 0
  // removes it even when the progress is above 1.
  if (progress < 0 || mode == 0) {
    win::SetProgressState(window, win::TBPF_NOPROGRESS);
    return;
  }
  if (progress > 1 || mode == 1) {
    win::SetProgressState(window, win::TBPF_INDETERMINATE);
    return;
  }
  const win::TBPFLAG state = mode == 2 ? win::TBPF_ERROR : mode == 3 ? win::TBPF_PAUSED : win::TBPF_NORMAL;
  win::SetProgressState(window, state);
  // Rounded to whole percent by adding a half before the cast: 0.256 becomes 26.1 and is sent as
  // 26 of 100.
  win::SetProgressValue(window, static_cast<uint64_t>(progress * 100 + 0.5), 100);
}

void PlatformWindowWin::SetOverlayIcon(win::HICON icon, const std::string& description) {
  if (win::HWND window = GetNativeHandle()) win::SetOverlayIcon(window, icon, description);
}

void PlatformWindowWin::SetIcons(win::HICON small_icon, win::HICON large_icon) {
  small_icon_ = small_icon;
  large_icon_ = large_icon;
}

namespace {

// The system's THBF_* bits of the flag words.
win::UINT ThumbarButtonFlags(const std::vector<std::string>& words) {
  // "enabled" adds no bit and so does not cancel "disabled" in the same list. "disabled" with
  // "nobackground" gives 1 | 4 = 5; repeating a word changes nothing.
  static constexpr struct {
    const char* word;
    win::UINT bit;
  } kFlags[] = {{"enabled", 0},      {"disabled", 1}, {"dismissonclick", 2},
                {"nobackground", 4}, {"hidden", 8},   {"noninteractive", 16}};
  win::UINT flags = 0;
  for (const std::string& word : words) {
    for (const auto& flag : kFlags) {
      if (word == flag.word) flags |= flag.bit;
    }
  }
  return flags;
}

}  // namespace

bool PlatformWindowWin::SetThumbarButtons(std::vector<browser::ThumbarButton> buttons) {
  std::vector<TaskbarHost::Button> host_buttons;
  for (size_t i = 0; i < buttons.size(); ++i) {
    TaskbarHost::Button host_button;
    // The position is the id that comes back in the low word of WM_COMMAND, which is how
    // PreHandleMessage names the clicked button to the taskbar host.
    host_button.button.id = static_cast<win::UINT>(i);
    host_button.button.icon = buttons[i].icon;
    host_button.button.tooltip = buttons[i].tooltip;
    host_button.button.flags = ThumbarButtonFlags(buttons[i].flags);
    // The wrapper holds its own copy of the callback, as `buttons` ends with this call. A null
    // callback gets no wrapper, so Run is never called on one.
    if (buttons[i].click) host_button.on_click = [click = buttons[i].click] { click.Run(); };
    host_buttons.push_back(std::move(host_button));
  }
  return taskbar_host_.SetThumbarButtons(GetNativeHandle(), std::move(host_buttons));
}

bool PlatformWindowWin::SetThumbnailRegion(const gfx::Rect& region) {
  return taskbar_host_.SetThumbnailRegion(GetNativeHandle(), region);
}

bool PlatformWindowWin::SetThumbnailText(const std::string& text) {
  return taskbar_host_.SetThumbnailText(GetNativeHandle(), text);
}

// Nothing to change on the window itself: HandleSizingOrMoving reads the flag at each step of a
// move.
void PlatformWindowWin::SetFlagB(bool on) { PlatformWindow::SetFlagB(on); }

namespace {

void SetSystemMenuItem(win::HWND window, win::UINT item, bool enabled) {
  // The 0 asks for the window's own copy of the menu, which may be changed; a nonzero value would
  // reset it to the default and undo earlier changes.
  if (const win::HMENU menu = window ? win::GetSystemMenu(window, 0) : nullptr)
    win::EnableMenuItem(menu, item,
                        win::MF_BYCOMMAND | (enabled ? win::MF_ENABLED : win::MF_GRAYED | win::MF_DISABLED));
}

}  // namespace

void PlatformWindowWin::SetFlagC(bool on) {
  PlatformWindow::SetFlagC(on);
  SetSystemMenuItem(GetNativeHandle(), win::SC_MINIMIZE, on);
}

void PlatformWindowWin::SetFlagD(bool on) {
  PlatformWindow::SetFlagD(on);
  SetSystemMenuItem(GetNativeHandle(), win::SC_MAXIMIZE, on);
}

void PlatformWindowWin::SetFlagE(bool on) { PlatformWindow::SetFlagE(on); }

void PlatformWindowWin::SetFlagF(bool on) {
  PlatformWindow::SetFlagF(on);
  SetSystemMenuItem(GetNativeHandle(), win::SC_CLOSE, on);
}

void PlatformWindowWin::SetFlagI(bool on) {
  PlatformWindow::SetFlagI(on);
  // Goes through the check of flag E: with E off, the base class still gets the flag but the
  // window does not enter full screen.
  SetFullScreen(on);
}

void PlatformWindowWin::SetFlagJ(bool on) {
  PlatformWindow::SetFlagJ(on);
  SetFullScreen(on);
}

void PlatformWindowWin::SetFlagM(bool on, bool second) {
  PlatformWindow::SetFlagM(on, second);
  SetForwardMouseMessages(on && second);
}

void PlatformWindowWin::SetNumberA(double value) {
  // NaN is caught first because it fails both comparisons in clamp and would come out unchanged.
  // 1.7 becomes 1 and -0.2 becomes 0.
  PlatformWindow::SetNumberA(std::isnan(value) ? 1 : std::clamp(value, 0.0, 1.0));
}

void PlatformWindowWin::SetAlwaysOnTop(int z_order_level, const std::string& level_name, int relative_level) {
  PlatformWindow::SetAlwaysOnTop(z_order_level, level_name, relative_level);
  // Any nonzero level, negative ones included, puts the widget on top.
  widget()->SetAlwaysOnTop(z_order_level != 0);
}

void PlatformWindowWin::SetTitle(const std::string& title) {
  PlatformWindow::SetTitle(title);
  if (win::HWND window = GetNativeHandle()) win::SetWindowText(window, title.c_str());
}

win::RECT PlatformWindowWin::CurrentRect() const {
  win::RECT rect;
  win::GetWindowRect(GetNativeHandle(), &rect);
  return rect;
}

bool PlatformWindowWin::PreHandleMessage(win::UINT message, win::WPARAM w, win::LPARAM l, win::LRESULT* result) {
  NotifyWindowMessage(message, w, l);

  // SetWindowPlacement sends messages while it runs. Handled as usual, they could start
  // FixUpPlacement again before its saved bounds are cleared, or report a size change that the
  // user never made.
  if (setting_placement_) {
    if (message == win::WM_NCCALCSIZE) return false;
    *result = win::DefWindowProc(GetNativeHandle(), message, w, l);
    return true;
  }

  // The number of this message is known only at run time, so it cannot be a case label.
  if (message == taskbar_created_message_) {
    taskbar_host_.RestoreThumbarButtons(GetNativeHandle());
    return true;
  }

  switch (message) {
    case win::WM_SIZE:
      HandleSizeEvent(w);
      return false;
    case win::WM_ENDSESSION:
      if (w) NotifyEndSession();
      return false;
    case win::WM_GETMINMAXINFO:
      FixUpPlacement();
      return false;
    case win::WM_GETOBJECT:
      // Only the low 32 bits are compared: the object id is a negative 32-bit number, and a 64-bit
      // parameter may carry it with or without sign extension. Until a reader is found, each such
      // request probes again.
      if (static_cast<int32_t>(l) == static_cast<int32_t>(win::OBJID_CLIENT) && !screen_reader_found_)
        DetectScreenReader();
      return false;
    case win::WM_CONTEXTMENU:
      return ShowContextMenu(l);
    case win::WM_COMMAND:
      if (win::HIWORD(w) == win::THBN_CLICKED) return taskbar_host_.HandleThumbarButtonEvent(win::LOWORD(w));
      return false;
    case win::WM_SYSCOMMAND:
      // The system uses the low four bits itself: 0xF032, from a double click on the caption, must
      // also count as SC_MAXIMIZE, 0xF030. Returning true swallows the command.
      return transparent() && (w & 0xFFF0) == win::SC_MAXIMIZE;
    case win::WM_INITMENU:
      if (!transparent()) return false;
      if (const win::HMENU menu = win::GetSystemMenu(GetNativeHandle(), 0)) {
        win::EnableMenuItem(menu, win::SC_MAXIMIZE, win::MF_BYCOMMAND | win::MF_GRAYED | win::MF_DISABLED);
        win::EnableMenuItem(menu, win::SC_RESTORE, win::MF_BYCOMMAND | win::MF_GRAYED | win::MF_DISABLED);
      }
      return true;
    case win::WM_RBUTTONUP:
      return has_frame() ? false : ShowContextMenu(l);
    case win::WM_PARENTNOTIFY:
      // The first child created becomes the target of mouse forwarding; later children do not
      // replace it.
      if (win::LOWORD(w) == win::WM_CREATE && !legacy_window_) legacy_window_ = reinterpret_cast<win::HWND>(l);
      return false;
    case win::WM_SIZING:
    case win::WM_MOVING:
      return HandleSizingOrMoving(message, w, l);
    case win::WM_EXITSIZEMOVE:
      HandleExitSizeMove();
      return false;
    default:
      return false;
  }
}

bool PlatformWindowWin::ShowContextMenu(win::LPARAM l) {
  bool prevent = false;
  NotifySystemContextMenu(win::GET_X_LPARAM(l), win::GET_Y_LPARAM(l), &prevent);
  // Returned as "handled", so a prevented menu stops the message here.
  return prevent;
}

bool PlatformWindowWin::HandleSizingOrMoving(win::UINT message, win::WPARAM w, win::LPARAM l) {
  // This is the system's own rectangle, in pixels; what is written to it is what the drag uses
  // next. Observers get a copy converted to DIPs.
  auto* proposed = reinterpret_cast<win::RECT*>(l);
  bool prevent = false;
  const gfx::Rect bounds = display::ScreenWin::PhysicalToDipRect(GetNativeHandle(), ToGfx(*proposed));
  bool hold = false;
  if (message == win::WM_SIZING) {
    // Set before the notification, so that SetBounds called by an observer waits instead of
    // working against the drag.
    resizing_ = true;
    NotifyWillResize(bounds, ToResizeEdge(w), &prevent);
    hold = prevent;
  } else {
    moving_ = true;
    NotifyWillMove(bounds, &prevent);
    // A window that may not be moved is held even when no observer objects; will-move has been
    // reported all the same.
    hold = prevent || !IsFlagB();
  }
  if (!hold) return false;
  *proposed = CurrentRect();
  // Bounds set so far in this drag are dropped, or HandleExitSizeMove would apply them after the
  // step was refused.
  pending_bounds_.reset();
  return true;
}

void PlatformWindowWin::HandleExitSizeMove() {
  if (resizing_) {
    // The flag is still set here, so bounds set by an observer are stored and picked up below.
    NotifyResized();
    resizing_ = false;
  }
  if (moving_) {
    NotifyMoved();
    moving_ = false;
  }
  if (pending_bounds_) {
    const gfx::Rect bounds = *pending_bounds_;
    // Cleared before SetBounds; both drag flags are off by now, so the call applies the bounds
    // instead of storing them again.
    pending_bounds_.reset();
    SetBounds(bounds, false);
  }
}

void PlatformWindowWin::FixUpPlacement() {
  // Empty bounds mean that nothing was saved. A hidden window keeps them for a later message.
  if (last_normal_placement_bounds_.IsEmpty() || !(IsVisible() || IsMinimized())) return;
  win::WINDOWPLACEMENT placement;
  // The system rejects the structure unless its length is filled in.
  placement.length = sizeof(placement);
  if (!win::GetWindowPlacement(GetNativeHandle(), &placement)) return;
  placement.rcNormalPosition = ToWin(last_normal_placement_bounds_);
  setting_placement_ = true;
  win::SetWindowPlacement(GetNativeHandle(), &placement);
  setting_placement_ = false;
  // Makes the write happen once for each save by HandleSizeEvent.
  last_normal_placement_bounds_ = gfx::Rect();
}

void PlatformWindowWin::DetectScreenReader() {
  if (!ScreenReaderRunning()) return;
  // Set even when accessibility turns out to be on already, which ends the probing for this
  // window.
  screen_reader_found_ = true;
  content::BrowserAccessibilityState* state = content::BrowserAccessibilityState::GetInstance();
  if (!state || state->IsAccessibleBrowser()) return;
  state->OnScreenReaderDetected();
  if (browser::BrowserApplication* application = browser::BrowserApplication::Get())
    application->NotifyAccessibilitySupportChanged();
}

void PlatformWindowWin::HandleSizeEvent(win::WPARAM w) {
  // The normal placement is saved on every such message, also a repeated one; the notifications
  // come only when the state changes.
  if (w == win::SIZE_MINIMIZED || w == win::SIZE_MAXIMIZED) {
    win::WINDOWPLACEMENT placement;
    placement.length = sizeof(placement);
    if (win::GetWindowPlacement(GetNativeHandle(), &placement))
      last_normal_placement_bounds_ = ToGfx(placement.rcNormalPosition);
    if (w == win::SIZE_MAXIMIZED && last_show_state_ != kMaximized) {
      // Going from minimized straight to maximized is reported as two steps, restore and then
      // maximize.
      if (last_show_state_ == kMinimized) NotifyRestore();
      last_show_state_ = kMaximized;
      NotifyMaximize();
      ResetWindowControls();
    } else if (w == win::SIZE_MINIMIZED && last_show_state_ != kMinimized) {
      last_show_state_ = kMinimized;
      NotifyMinimize();
    }
    return;
  }
  if (w != win::SIZE_RESTORED) return;
  // An ordinary resize arrives with the same code, so only the remembered state tells a return
  // from maximized or minimized. From the normal state, only the window controls are reset.
  if (last_show_state_ == kMaximized) {
    last_show_state_ = kNormal;
    NotifyUnmaximize();
  } else if (last_show_state_ == kMinimized) {
    if (IsFullScreen()) {
      last_show_state_ = kFullscreen;
      NotifyEnterFullScreen();
    } else {
      last_show_state_ = kNormal;
      NotifyRestore();
    }
  }
  ResetWindowControls();
}

void PlatformWindowWin::ResetWindowControls() {
  if (title_bar_style() == 1 && title_bar_overlay()) widget()->non_client_frame_view()->ResetWindowControls();
}

bool PlatformWindowWin::ExecuteAppCommand(int command) {
  NotifyAppCommand(std::string(AppCommandName(command)));
  return false;
}

void PlatformWindowWin::SetForwardMouseMessages(bool forward) {
  Forwarding& forwarding = GetForwarding();
  // Comparing with the present state makes repeated calls harmless and keeps the set and the
  // subclass in step.
  if (forward && !forwarding_mouse_messages_) {
    forwarding_mouse_messages_ = true;
    forwarding.windows.insert(this);
    if (legacy_window_)
      win::SetWindowSubclass(legacy_window_, &PlatformWindowWin::ForwardingSubclass, kForwardingSubclassId,
                             reinterpret_cast<win::DWORD_PTR>(this));
    // The first window installs the hook and the last one to leave removes it. The system calls a
    // low-level hook on the thread that installed it, which keeps MouseHook on the main thread.
    if (!forwarding.hook)
      forwarding.hook = win::SetWindowsHookEx(win::WH_MOUSE_LL, &PlatformWindowWin::MouseHook, nullptr, 0);
  } else if (!forward && forwarding_mouse_messages_) {
    forwarding_mouse_messages_ = false;
    forwarding.windows.erase(this);
    if (legacy_window_)
      win::RemoveWindowSubclass(legacy_window_, &PlatformWindowWin::ForwardingSubclass, kForwardingSubclassId);
    if (forwarding.windows.empty() && forwarding.hook) {
      win::UnhookWindowsHookEx(forwarding.hook);
      forwarding.hook = nullptr;
    }
  }
}

win::LRESULT PlatformWindowWin::ForwardingSubclass(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l,
                                                   win::UINT_PTR, win::DWORD_PTR reference_data) {
  auto* self = reinterpret_cast<PlatformWindowWin*>(reference_data);
  // The pointer may be over a covering window, so the system reports a leave soon after a posted
  // move; passing it on would undo the effect of that move.
  if (message == win::WM_MOUSELEAVE && self->forwarding_mouse_messages_) return 0;
  return win::DefSubclassProc(window, message, w, l);
}

win::LRESULT PlatformWindowWin::MouseHook(int code, win::WPARAM w, win::LPARAM l) {
  Forwarding& forwarding = GetForwarding();
  // The system requires a negative code to be passed on without being looked at.
  if (code < 0) return win::CallNextHookEx(forwarding.hook, code, w, l);
  if (w == win::WM_MOUSEMOVE) {
    const auto* event = reinterpret_cast<const win::MSLLHOOKSTRUCT*>(l);
    for (PlatformWindowWin* window : forwarding.windows) {
      if (!window->legacy_window_) continue;
      win::RECT client;
      if (!win::GetClientRect(window->legacy_window_, &client)) continue;
      // A copy, because ScreenToClient writes its result in place and the event still goes to the
      // next hook.
      win::POINT point = event->pt;
      win::ScreenToClient(window->legacy_window_, &point);
      // Right and bottom are exclusive: a client area 800 wide takes x from 0 to 799.
      if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom)
        continue;
      // Posted so that the hook returns without waiting for the window. y goes in the high word
      // and x in the low: x 10, y 5 gives 0x0005000A.
      win::PostMessage(window->legacy_window_, win::WM_MOUSEMOVE, 0,
                       static_cast<win::LPARAM>((point.y << 16) | (point.x & 0xFFFF)));
    }
  }
  // Passed on after forwarding too, so the window really under the pointer still gets its move.
  return win::CallNextHookEx(forwarding.hook, code, w, l);
}

std::u16string PlatformWindowWin::GetWindowTitle() const {
  const std::string text_b = GetTextB();
  return text_b.empty() ? views::WidgetDelegate::GetWindowTitle() : base::UTF8ToUTF16(text_b);
}

bool PlatformWindowWin::ExecuteWindowsCommand(int command) { return ExecuteAppCommand(command); }

// Only reports the request; nothing here closes the window.
void PlatformWindowWin::OnWidgetCloseRequested() { NotifyCloseButtonClicked(); }

void PlatformWindowWin::OnWidgetActivationChanged(bool active) {
  if (active) {
    NotifyFocus();
  } else {
    NotifyBlur();
  }
}

void PlatformWindowWin::OnWidgetHidden() { NotifyHide(); }
void PlatformWindowWin::OnWidgetResized() { NotifyResize(); }
void PlatformWindowWin::OnWidgetMoved() { NotifyMove(); }
void PlatformWindowWin::OnWidgetLeftFullscreen() { NotifyLeaveFullScreen(); }
void PlatformWindowWin::OnWidgetAlwaysOnTopChanged() { NotifyAlwaysOnTopChanged(); }

void PlatformWindowWin::OnWidgetDestroyed() {
  SetForwardMouseMessages(false);
  // Last, so that nothing here touches the object after the observers have run.
  NotifyWindowClosed();
}

}  // namespace browser
