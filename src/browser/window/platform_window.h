#pragma once

// The platform-independent base of the main process's native top-level windows. The platform window class
// derives from it and implements the window operations; the base keeps the state that the platform code and
// the script layer share, and the window's place in the open-window list: a window joins the list it is handed
// (the root object's) as the last step of its construction and leaves it when it is closed, at the latest when
// it is destroyed. The list outlives the window.
//
// It owns the toolkit's widget of the window (created empty here, initialised by the platform class) and turns
// every window event the platform code reports into one notification of its observers (Notify*). The close
// button negotiates:
//
//   NotifyCloseButtonClicked
//     OnWillClose(prevent)            an observer refuses -> the open-window list hears of the refusal; stop
//     OnCloseButtonClicked(prevent)   an observer takes the close over (a page runs its unload handlers); stop
//     CloseImmediately()              nobody objected
//
// Main thread only. Observers may add or remove themselves during a notification.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/content/browser/desktop_media_id.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/gfx/size.h"
#include "engine/ui/resize_edge.h"
#include "engine/win/win_types.h"
#include "src/browser/menu/window_menu.h"
#include "src/browser/window/platform_window_observer.h"
#include "src/browser/window/thumbar_button.h"

namespace binding {
class Dictionary;
}

namespace views {
class View;
class Widget;
}  // namespace views

namespace browser {

class OpenWindowList;

// A view that hosts a page with draggable regions answers whether a window point lies in one.
class DraggableRegionProvider {
 public:
  // A Windows non-client hit-test code: 2 (caption) inside a draggable region, 0 elsewhere.
  virtual int NonClientHitTest(const gfx::Point& point) = 0;

 protected:
  virtual ~DraggableRegionProvider() = default;
};

// A page shown in the window: whether it may be throttled while the window is hidden.
class BackgroundThrottlingSource {
 public:
  virtual bool GetBackgroundThrottling() const = 0;

 protected:
  virtual ~BackgroundThrottlingSource() = default;
};

// Window size limits; a dimension of 0 has no limit.
struct SizeConstraints {
  gfx::Size minimum_size;
  gfx::Size maximum_size;
  bool HasMinimumSize() const { return minimum_size.width() > 0 || minimum_size.height() > 0; }
  bool HasMaximumSize() const { return maximum_size.width() > 0 || maximum_size.height() > 0; }
  friend bool operator==(const SizeConstraints&, const SizeConstraints&) = default;
};

class PlatformWindow : public base::SupportsUserData {
 public:
  // The options that every window kind reads at construction.
  struct ConstructionOptions {
    bool has_frame = true;
    bool transparent = false;
    bool third_flag = false;
    // 0 normal, 1 the alternative style.
    int title_bar_style = 0;
    std::string text_d;
    bool title_bar_overlay = false;
    int title_bar_overlay_height = 0;
    bool modal = false;
  };

  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;
  // Closes the widget when it still has its native window, then runs the closed notification when the platform
  // code has not run it yet.
  ~PlatformWindow() override;

  // The native window whose widget this is (a named property of the widget); null for other widgets.
  static PlatformWindow* FromWidget(const views::Widget* widget);

  // The platform's window class, hidden at its default bounds, with the construction options read from
  // `options`; it has joined `window_list`. `parent` may be null.
  static std::unique_ptr<PlatformWindow> Create(OpenWindowList* window_list, binding::Dictionary& options,
                                                PlatformWindow* parent);

  // The number of windows constructed in this process so far.
  static int GetConstructedWindowCount();

  // Applies the general options (see platform_window_options.h) through the window's own operations, in the
  // options' current context; the window is shown last, unless the options say not to. `default_title` is the
  // title when the options give none.
  void InitFromOptions(binding::Dictionary& options, const std::string& default_title);

  // Puts `view` into the widget as the view that fills the window; the view stays its client's, who keeps it
  // alive while it is the content view.
  virtual void SetContentView(views::View* view);
  views::View* content_view() const { return content_view_; }

  // Asks the window to close: its close handlers may refuse.
  virtual void Close() = 0;
  // Closes the window without asking anyone.
  virtual void CloseImmediately() = 0;
  // true: take the focus; false: give it up.
  virtual void Focus(bool focus) = 0;
  virtual bool IsFocused() const = 0;
  // Shows the window and takes the focus.
  virtual void Show() = 0;
  // Shows the window without taking the focus.
  virtual void ShowSecondForm() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void Maximize() = 0;
  virtual void Unmaximize() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual bool IsMinimized() const = 0;
  virtual bool IsMaximized() const = 0;
  virtual void SetFullScreen(bool fullscreen) = 0;
  virtual bool IsFullScreen() const = 0;
  // A change of full screen under way and who asked for it: the window itself or a page it shows. The
  // simulated desktop changes full screen at once, so a window is never seen in a transition of its own;
  // the page code marks the page's request before it asks.
  enum class FullScreenTransitionState : int { kEntering = 0, kLeaving = 1, kNone = 2 };
  enum class FullScreenTransitionKind : int { kPage = 0, kWindow = 1 };
  FullScreenTransitionState fullscreen_transition_state() const { return fullscreen_transition_state_; }
  void set_fullscreen_transition_state(FullScreenTransitionState state) { fullscreen_transition_state_ = state; }
  FullScreenTransitionKind fullscreen_transition_kind() const { return fullscreen_transition_kind_; }
  void set_fullscreen_transition_kind(FullScreenTransitionKind kind) { fullscreen_transition_kind_ = kind; }
  virtual void SetResizable(bool resizable) = 0;
  virtual bool IsResizable() const = 0;
  // Centres the window in the work area of its display.
  virtual void Center() = 0;
  // Screen DIPs.
  virtual void SetBounds(const gfx::Rect& bounds, bool animate) = 0;
  virtual gfx::Rect GetBounds() const = 0;
  // The bounds the window returns to when it is restored.
  virtual gfx::Rect GetNormalBounds() const = 0;
  virtual gfx::Rect ContentBoundsToWindowBounds(const gfx::Rect& bounds) const = 0;
  virtual gfx::Rect WindowBoundsToContentBounds(const gfx::Rect& bounds) const = 0;

  // The window flags B to R, the number A and the z-order. The base form of each stores the value and answers it
  // back; the platform class gives them an effect where its surface can show one (see docs/api.md).
  virtual void SetFlagB(bool on) { flag_b_ = on; }
  virtual bool IsFlagB() const { return flag_b_; }
  virtual void SetFlagC(bool on) { flag_c_ = on; }
  virtual bool IsFlagC() const { return flag_c_; }
  virtual void SetFlagD(bool on) { flag_d_ = on; }
  virtual bool IsFlagD() const { return flag_d_; }
  virtual void SetFlagE(bool on) { flag_e_ = on; }
  virtual bool IsFlagE() const { return flag_e_; }
  virtual void SetFlagF(bool on) { flag_f_ = on; }
  virtual bool IsFlagF() const { return flag_f_; }
  virtual void SetFlagG(bool on) { flag_g_ = on; }
  virtual void SetFlagH(bool on) { flag_h_ = on; }
  virtual void SetFlagI(bool on) { flag_i_ = on; }
  virtual bool IsFlagI() const { return flag_i_; }
  virtual void SetFlagJ(bool on) { flag_j_ = on; }
  virtual bool IsFlagJ() const { return flag_j_; }
  virtual bool IsFlagK() const { return false; }
  virtual void SetFlagL(bool on) { flag_l_ = on; }
  virtual bool IsFlagL() const { return flag_l_; }
  virtual void SetFlagM(bool on, bool second) { flag_m_ = on; }
  virtual void SetFlagN(bool on) { flag_n_ = on; }
  virtual void SetFlagO(bool on) { flag_o_ = on; }
  virtual bool IsFlagO() const { return flag_o_; }
  virtual void SetFlagP(bool on, bool first, bool second) { flag_p_ = on; }
  virtual bool IsFlagP() const { return flag_p_; }
  virtual void SetFlagQ(bool on) { flag_q_ = on; }
  virtual bool IsFlagQ() const { return flag_q_; }
  virtual void SetFlagR(bool on) { flag_r_ = on; }
  virtual bool IsFlagR() const { return flag_r_; }
  virtual void SetNumberA(double value) { number_a_ = value; }
  virtual double GetNumberA() const { return number_a_; }
  // z-order level 0 is the normal level, 1 a floating window (always on top).
  virtual void SetAlwaysOnTop(int z_order_level, const std::string& level_name, int relative_level) {
    z_order_level_ = z_order_level;
  }
  virtual int GetZOrderLevel() const { return z_order_level_; }
  virtual void SetTitle(const std::string& title) { title_ = title; }
  virtual std::string GetTitle() const { return title_; }
  // 32-bit ARGB.
  virtual void SetBackgroundColor(uint32_t color) { background_color_ = color; }
  virtual uint32_t GetBackgroundColor() const { return background_color_; }

  // Text A, the edge of its display the window keeps to: one of kWindowAnchors; false (nothing stored) for any
  // other text. Action A lets the window go again (the anchor becomes "none").
  bool ApplyTextA(const std::string& text);
  void RunActionA() { text_a_ = kNoWindowAnchor; }
  const std::string& text_a() const { return text_a_; }
  static constexpr char kNoWindowAnchor[] = "none";
  static constexpr const char* kWindowAnchors[] = {kNoWindowAnchor, "left", "right", "top", "bottom"};

  // The window's native handle; null once its native window is gone.
  win::HWND GetNativeHandle() const;
  // The window as a desktop media source.
  virtual content::DesktopMediaID GetMediaSourceId() const = 0;
  // The native handle, as 8 little-endian bytes.
  virtual std::array<uint8_t, 8> GetNativeWindowHandle() const = 0;
  // The taskbar progress: below 0 removes it, above 1 shows it indeterminate, else the fraction done in `mode`
  // (0 none, 1 indeterminate, 2 error, 3 paused, 4 normal).
  virtual void SetProgressBar(double progress, int mode) = 0;
  // A null icon removes the overlay. The icons stay their images' (whoever calls keeps those alive).
  virtual void SetOverlayIcon(win::HICON icon, const std::string& description) = 0;
  virtual void SetIcons(win::HICON small_icon, win::HICON large_icon) = 0;
  // The taskbar's thumbnail toolbar, clip and tool tip of this window; false when the system refused.
  virtual bool SetThumbarButtons(std::vector<ThumbarButton> buttons) = 0;
  // The buttons stay, but their clicks run nothing from now on: the click handlers may hold script functions,
  // which must go before the script engine does, while the window itself may outlive it.
  virtual void DropThumbarClickHandlers() = 0;
  virtual bool SetThumbnailRegion(const gfx::Rect& region) = 0;
  virtual bool SetThumbnailText(const std::string& text) = 0;

  // The window's menu; null for none. The model stays its owner's, who keeps it alive while it is set here.
  void SetMenu(MenuItemModel* model) { menu_.Set(model); }
  MenuItemModel* menu_model() const { return menu_.model(); }
  // A key press the window's page left, or one in a window without a page: the menu's item with that
  // accelerator runs. False when no enabled item has it.
  bool HandleMenuShortcut(const ui::Accelerator& accelerator) { return menu_.RunShortcut(accelerator); }

  // Set once, by the closed notification; never cleared.
  bool IsClosed() const { return closed_; }
  bool IsModal() const { return modal_; }
  // Null for a top-level window without one. A parent that closes detaches its children (they stay open,
  // without a parent), so the pointer never outlives its window.
  PlatformWindow* parent() const { return parent_; }
  const std::vector<PlatformWindow*>& child_windows() const { return child_windows_; }
  // Whether `parent` may become this window's parent: not this window and not one of its descendants.
  bool CanHaveParent(const PlatformWindow* parent) const;
  // The base form replaces the parent; a parent refused by CanHaveParent is a CHECK (callers refuse it first).
  virtual void SetParentWindow(PlatformWindow* parent);

  gfx::Size GetSize() const { return GetBounds().size(); }
  gfx::Point GetPosition() const { return GetBounds().origin(); }
  void SetSize(const gfx::Size& size, bool animate) { SetBounds(gfx::Rect(GetPosition(), size), animate); }
  void SetPosition(const gfx::Point& position, bool animate) { SetBounds(gfx::Rect(position, GetSize()), animate); }
  void SetContentSize(const gfx::Size& size, bool animate);
  gfx::Size GetContentSize() const { return GetContentBounds().size(); }
  void SetContentBounds(const gfx::Rect& bounds, bool animate) {
    SetBounds(ContentBoundsToWindowBounds(bounds), animate);
  }
  gfx::Rect GetContentBounds() const { return WindowBoundsToContentBounds(GetBounds()); }
  // Neither minimized, maximized nor full screen.
  bool IsNormal() const { return !IsMinimized() && !IsMaximized() && !IsFullScreen(); }
  // Transparent, or with a text D other than the one word that keeps a white default.
  bool IsTranslucent() const;

  // The window form and the content form are alternatives: storing one clears the other; each getter converts
  // the other form when only that one is stored.
  void SetSizeConstraints(const SizeConstraints& constraints);
  SizeConstraints GetSizeConstraints() const;
  void SetContentSizeConstraints(const SizeConstraints& constraints);
  SizeConstraints GetContentSizeConstraints() const;
  void SetMinimumSize(const gfx::Size& size);
  gfx::Size GetMinimumSize() const { return GetSizeConstraints().minimum_size; }
  void SetMaximumSize(const gfx::Size& size);
  gfx::Size GetMaximumSize() const { return GetSizeConstraints().maximum_size; }
  gfx::Size GetContentMinimumSize() const { return GetContentSizeConstraints().minimum_size; }
  // A transparent window's maximum is at least the DIP size of 64 x 64 physical pixels on its display, in each
  // dimension, when a maximum is set.
  gfx::Size GetContentMaximumSize() const;

  void SetTextB(const std::string& text);
  std::string GetTextB() const;
  virtual void SetTextC(const std::string& text) { text_c_ = text; }
  virtual void SetTextD(const std::string& text) { text_d_ = text; }
  const std::string& text_d() const { return text_d_; }
  void SetNumberPair(double first, double second) {
    number_pair_first_ = first;
    number_pair_second_ = second;
  }
  double GetNumberPairFirst() const { return number_pair_first_; }
  double GetNumberPairSecond() const { return number_pair_second_; }
  virtual void SetNumberWithSize(double value, const gfx::Size& extra_size) {
    number_with_size_ = value;
    number_with_size_extra_ = extra_size;
  }
  double number_with_size() const { return number_with_size_; }
  const gfx::Size& number_with_size_extra() const { return number_with_size_extra_; }
  const std::string& text_c() const { return text_c_; }
  void SetControlsOverlayRect(const gfx::Rect& rect) { controls_overlay_rect_ = rect; }
  virtual std::optional<gfx::Rect> GetControlsOverlayRect() const { return controls_overlay_rect_; }

  bool has_frame() const { return has_frame_; }
  bool transparent() const { return transparent_; }
  int title_bar_style() const { return title_bar_style_; }
  bool title_bar_overlay() const { return title_bar_overlay_; }
  int title_bar_overlay_height() const { return title_bar_overlay_height_; }
  // The window-controls overlay's colours (32-bit ARGB; none: the frame's defaults) and height.
  void SetOverlayColor(uint32_t color) { overlay_color_ = color; }
  void SetOverlaySymbolColor(uint32_t color) { overlay_symbol_color_ = color; }
  void SetOverlayHeight(int height) { title_bar_overlay_height_ = height; }
  std::optional<uint32_t> overlay_color() const { return overlay_color_; }
  std::optional<uint32_t> overlay_symbol_color() const { return overlay_symbol_color_; }

  // Which part of the window a point (window coordinates) is: a resize border, the caption (2) or nothing (0).
  int NonClientHitTest(const gfx::Point& point);
  // Appended unless present; removed entirely.
  void AddDraggableRegionProvider(DraggableRegionProvider* provider);
  void RemoveDraggableRegionProvider(DraggableRegionProvider* provider);

  // The pages shown in the window; the compositor is throttled only while none of them objects.
  void AddBackgroundThrottlingSource(BackgroundThrottlingSource* source);
  void RemoveBackgroundThrottlingSource(BackgroundThrottlingSource* source);
  void UpdateBackgroundThrottling();

  void AddObserver(PlatformWindowObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(PlatformWindowObserver* observer) { observers_.RemoveObserver(observer); }

  views::Widget* widget() const { return widget_.get(); }

  // Notifications; see platform_window_observer.h.
  void NotifyCloseButtonClicked();
  // Only the first call counts: it marks the window closed, tells the observers and takes the window out of the
  // open-window list, in that order.
  void NotifyWindowClosed();
  void NotifyEndSession();
  void NotifyBlur();
  void NotifyFocus();
  void NotifyShow();
  void NotifyHide();
  void NotifyMaximize();
  void NotifyUnmaximize();
  void NotifyMinimize();
  void NotifyRestore();
  void NotifyWillResize(const gfx::Rect& new_bounds, ui::ResizeEdge edge, bool* prevent);
  void NotifyResize();
  void NotifyResized();
  void NotifyWillMove(const gfx::Rect& new_bounds, bool* prevent);
  void NotifyMove();
  void NotifyMoved();
  void NotifyEnterFullScreen();
  void NotifyLeaveFullScreen();
  void NotifyEnterPageFullScreen();
  void NotifyLeavePageFullScreen();
  void NotifyAlwaysOnTopChanged();
  void NotifySystemContextMenu(int x, int y, bool* prevent);
  void NotifyWindowMessage(uint32_t message, uintptr_t w, intptr_t l);
  void NotifyAppCommand(const std::string& command_name);
  void NotifyControlsOverlayLayout();

  base::WeakPtr<PlatformWindow> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 protected:
  PlatformWindow(OpenWindowList* window_list, PlatformWindow* parent);
  PlatformWindow(OpenWindowList* window_list, const ConstructionOptions& options, PlatformWindow* parent);

  void set_has_client_frame(bool has_client_frame) { has_client_frame_ = has_client_frame; }

 private:
  // Keeps the parent's child list in step.
  void SetParentPointer(PlatformWindow* parent);

  OpenWindowList* const window_list_;
  bool title_bar_overlay_ = false;
  int title_bar_overlay_height_ = 0;
  std::optional<uint32_t> overlay_color_;
  std::optional<uint32_t> overlay_symbol_color_;
  int title_bar_style_ = 0;
  std::optional<SizeConstraints> size_constraints_;
  std::optional<SizeConstraints> content_size_constraints_;
  std::unique_ptr<views::Widget> widget_;
  views::View* content_view_ = nullptr;
  bool has_frame_ = true;
  bool has_client_frame_ = false;
  bool transparent_ = false;
  bool third_flag_ = false;
  bool closed_ = false;
  FullScreenTransitionState fullscreen_transition_state_ = FullScreenTransitionState::kNone;
  FullScreenTransitionKind fullscreen_transition_kind_ = FullScreenTransitionKind::kWindow;
  double number_pair_first_ = 0;
  double number_pair_second_ = 0;
  double number_with_size_ = 0;
  gfx::Size number_with_size_extra_;
  PlatformWindow* parent_ = nullptr;
  std::vector<PlatformWindow*> child_windows_;
  WindowMenu menu_;
  bool modal_ = false;
  std::vector<DraggableRegionProvider*> draggable_region_providers_;
  base::ObserverList<PlatformWindowObserver> observers_;
  std::set<BackgroundThrottlingSource*> background_throttling_sources_;
  std::u16string text_b_;
  std::string text_c_;
  std::string text_d_;
  std::string text_a_ = kNoWindowAnchor;
  gfx::Rect controls_overlay_rect_;
  bool flag_b_ = true;
  bool flag_c_ = true;
  bool flag_d_ = true;
  bool flag_e_ = true;
  bool flag_f_ = true;
  bool flag_g_ = false;
  bool flag_h_ = false;
  bool flag_i_ = false;
  bool flag_j_ = false;
  bool flag_l_ = true;
  bool flag_m_ = false;
  bool flag_n_ = false;
  bool flag_o_ = true;
  bool flag_p_ = false;
  bool flag_q_ = false;
  bool flag_r_ = true;
  double number_a_ = 1;
  int z_order_level_ = 0;
  std::string title_;
  uint32_t background_color_ = 0xFFFFFFFF;
  base::WeakPtrFactory<PlatformWindow> weak_factory_{this};
};

}  // namespace browser
