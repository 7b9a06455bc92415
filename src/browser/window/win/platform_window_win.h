#pragma once

// The Windows class of the native window: the window operations on the toolkit's widget, and the handling of
// raw window messages. The widget's window procedure gives every message to PreHandleMessage first:
//
//   every message          reported to the observers (NotifyWindowMessage), before anything else
//   while this class       WM_NCCALCSIZE goes on to the toolkit; every other message gets the default
//   writes the placement   procedure's answer and no further handling
//   WM_SIZE                the show state: minimize, maximize (once per change), unmaximize, restore, or enter
//                          full screen when a full-screen window comes back from minimized
//   WM_SIZING, WM_MOVING   will-resize and will-move, which may cancel the drag (the current rectangle is
//                          written over the proposed one); a window that is not movable is held in place
//   WM_EXITSIZEMOVE        resized, then moved; bounds set during the drag are applied now
//   WM_GETMINMAXINFO       writes back the normal placement saved when the window was minimized or maximized
//   WM_GETOBJECT           a screen reader asking for the client object switches accessibility on
//   WM_CONTEXTMENU         the system context menu, which observers may prevent (also WM_RBUTTONUP when the
//                          window has no frame)
//   WM_SYSCOMMAND,         a transparent window is never maximized by the system, and its system menu's
//   WM_INITMENU            maximize and restore items are greyed
//   WM_COMMAND             thumbnail-toolbar button clicks
//   taskbar re-created     the thumbnail buttons are added again
//
// Main thread only: the window procedure, the forwarding subclass and the low-level mouse hook all run there.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/browser/desktop_media_id.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/views/widget/widget_delegate.h"
#include "engine/win/win_types.h"
#include "src/browser/window/platform_window.h"
#include "src/browser/window/win/taskbar_host.h"

namespace browser {

// The names a screen reader leaves behind: a named mutex it holds, and modules it loads into the processes it
// reads.
inline constexpr char kScreenReaderMutexName[] = "ScreenReaderActive";
inline constexpr const char* kScreenReaderModuleNames[] = {
    "screenreader-hook.dll", "speech-output.dll", "braille-bridge.dll", "reader-bridge.dll", "magnifier-hook.dll"};

class PlatformWindowWin : public browser::PlatformWindow,
                          public views::WidgetDelegate,
                          public views::WidgetMessageHandler {
 public:
  // The toolkit's show states, as the window last saw them.
  enum ShowState : int { kNormal = 1, kMinimized = 2, kMaximized = 3, kFullscreen = 5 };

  // Creates the widget's (hidden) window at `bounds` (screen DIPs); the window joins `window_list`.
  PlatformWindowWin(browser::OpenWindowList* window_list, const ConstructionOptions& options,
                    browser::PlatformWindow* parent, const gfx::Rect& bounds);
  ~PlatformWindowWin() override;

  // browser::PlatformWindow:
  void Close() override;
  void CloseImmediately() override;
  // A window that may not take the focus (flag O off) ignores a request to take it.
  void Focus(bool focus) override;
  bool IsFocused() const override;
  bool IsVisible() const override;
  bool IsMinimized() const override;
  bool IsMaximized() const override;
  bool IsFullScreen() const override;
  bool IsResizable() const override;
  void SetBounds(const gfx::Rect& bounds, bool animate) override;
  gfx::Rect GetBounds() const override;
  gfx::Rect ContentBoundsToWindowBounds(const gfx::Rect& bounds) const override;
  gfx::Rect WindowBoundsToContentBounds(const gfx::Rect& bounds) const override;

  // Shows the window and takes the focus; the show notification comes only when it was hidden.
  void Show() override;
  // Shows the window without activating it.
  void ShowSecondForm() override;
  void Hide() override;
  void Maximize() override;
  void Unmaximize() override;
  void Minimize() override;
  void Restore() override;
  gfx::Rect GetNormalBounds() const override;
  void SetFullScreen(bool fullscreen) override;
  void SetResizable(bool resizable) override;
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override;
  void Center() override;
  // A window source with the native handle as its id.
  content::DesktopMediaID GetMediaSourceId() const override;
  std::array<uint8_t, 8> GetNativeWindowHandle() const override;
  void SetProgressBar(double progress, int mode) override;
  void SetOverlayIcon(win::HICON icon, const std::string& description) override;
  // Kept for the window's caption and the task switcher.
  void SetIcons(win::HICON small_icon, win::HICON large_icon) override;
  win::HICON small_icon() const { return small_icon_; }
  win::HICON large_icon() const { return large_icon_; }
  // Buttons get the ids 0, 1, ... in order.
  bool SetThumbarButtons(std::vector<browser::ThumbarButton> buttons) override;
  void DropThumbarClickHandlers() override { taskbar_host_.DropClickHandlers(); }
  bool SetThumbnailRegion(const gfx::Rect& region) override;
  bool SetThumbnailText(const std::string& text) override;

  // Flags with an effect here: B the user may move the window, C/D/F its system menu's minimize, maximize and
  // close items, E it may go full screen, I and J full screen, M (with the second flag) mouse forwarding,
  // O it may take the focus; number A (the opacity) is kept between 0 and 1; the z-order goes to the widget;
  // the title to the window's text.
  void SetFlagB(bool on) override;
  void SetFlagC(bool on) override;
  void SetFlagD(bool on) override;
  void SetFlagE(bool on) override;
  void SetFlagF(bool on) override;
  void SetFlagI(bool on) override;
  void SetFlagJ(bool on) override;
  void SetFlagM(bool on, bool second) override;
  void SetNumberA(double value) override;
  void SetAlwaysOnTop(int z_order_level, const std::string& level_name, int relative_level) override;
  void SetTitle(const std::string& title) override;

  // Forwarding: while on, mouse moves over the window's first child window (its legacy window) are posted to it
  // even when other windows cover it, and that window does not see the mouse leave.
  void SetForwardMouseMessages(bool forward);
  bool IsForwardingMouseMessages() const { return forwarding_mouse_messages_; }

  TaskbarHost& taskbar_host() { return taskbar_host_; }
  int last_show_state() const { return last_show_state_; }
  win::HWND legacy_window() const { return legacy_window_; }

  // views::WidgetMessageHandler:
  bool PreHandleMessage(win::UINT message, win::WPARAM w, win::LPARAM l, win::LRESULT* result) override;

  // views::WidgetDelegate:
  std::u16string GetWindowTitle() const override;
  bool ExecuteWindowsCommand(int command) override;
  void OnWidgetCloseRequested() override;
  void OnWidgetActivationChanged(bool active) override;
  void OnWidgetHidden() override;
  void OnWidgetResized() override;
  void OnWidgetMoved() override;
  void OnWidgetLeftFullscreen() override;
  void OnWidgetAlwaysOnTopChanged() override;
  void OnWidgetDestroyed() override;

  // The named application command; always false, so the command also gets the default handling.
  bool ExecuteAppCommand(int command);

 private:
  void HandleSizeEvent(win::WPARAM w);
  bool HandleSizingOrMoving(win::UINT message, win::WPARAM w, win::LPARAM l);
  void HandleExitSizeMove();
  void FixUpPlacement();
  void DetectScreenReader();
  void ResetWindowControls();
  bool ShowContextMenu(win::LPARAM l);
  // The window's current rectangle in screen pixels.
  win::RECT CurrentRect() const;

  static win::LRESULT ForwardingSubclass(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l,
                                         win::UINT_PTR id, win::DWORD_PTR reference_data);
  static win::LRESULT MouseHook(int code, win::WPARAM w, win::LPARAM l);

  int last_show_state_ = kNormal;
  gfx::Rect last_normal_placement_bounds_;
  TaskbarHost taskbar_host_;
  bool screen_reader_found_ = false;
  gfx::Rect restore_bounds_;
  bool forwarding_mouse_messages_ = false;
  win::HWND legacy_window_ = nullptr;
  bool setting_placement_ = false;
  bool resizing_ = false;
  bool moving_ = false;
  std::optional<gfx::Rect> pending_bounds_;
  win::UINT taskbar_created_message_ = 0;
  win::HICON small_icon_ = nullptr;
  win::HICON large_icon_ = nullptr;
};

}  // namespace browser
