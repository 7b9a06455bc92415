#pragma once

// A top-level window of the toolkit on a simulated Windows window (WS_POPUP): a root view that fills the
// window and holds the contents view, the window's states, named properties, shape, frame hit test, caption
// buttons and compositor flag.
//
//   views::Widget widget;
//   views::Widget::InitParams params;
//   params.bounds = gfx::Rect(10, 20, 800, 600);   // screen DIPs
//   params.delegate = &delegate;                    // hooks, contents view, title
//   params.message_handler = &handler;              // sees every message first
//   widget.Init(params);
//   widget.Show();
//
// The window's procedure gives every message to the message handler first and honours "handled" with the
// stored result; the toolkit then keeps the widget's bounds in step with WM_SIZE and WM_MOVE and calls the
// delegate's hooks for focus, hiding, resizing, moving, closing and destruction. The close button does not
// close the window: it asks the delegate, which closes it (CloseNow) when it agrees.
//
// Main thread only. The widget outlives its native window: after destruction of the window the widget has no
// handle and its operations do nothing.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/views/widget/widget_delegate.h"
#include "engine/win/win_types.h"

namespace views {

class View;

// The part of the frame that draws and hit-tests the window's border and caption.
class NonClientFrameView {
 public:
  explicit NonClientFrameView(class Widget* widget) : widget_(widget) {}
  // For a point in window coordinates: a resize-border code (within kResizeBorder of an edge of a resizable
  // window), HTCLIENT inside, HTNOWHERE outside.
  int NonClientHitTest(const gfx::Point& point) const;
  // Puts the caption buttons back in their normal, unpressed state.
  void ResetWindowControls() { ++window_control_resets_; }
  int window_control_resets() const { return window_control_resets_; }
  void LayoutAndRepaint() { ++repaints_; }

  static constexpr int kResizeBorder = 8;

 private:
  class Widget* widget_;
  int window_control_resets_ = 0;
  int repaints_ = 0;
};

// The compositor of the widget's window; throttling lets it pause drawing while the window is hidden.
class Compositor {
 public:
  void SetBackgroundThrottling(bool enabled) { background_throttling_ = enabled; }
  bool background_throttling() const { return background_throttling_; }

 private:
  bool background_throttling_ = true;
};

class Widget {
 public:
  // The show states of the toolkit.
  enum class ShowState : int {
    kDefault = 0,
    kNormal = 1,
    kMinimized = 2,
    kMaximized = 3,
    kInactive = 4,
    kFullscreen = 5
  };

  struct InitParams {
    gfx::Rect bounds;  // screen DIPs
    WidgetDelegate* delegate = nullptr;
    WidgetMessageHandler* message_handler = nullptr;
    bool resizable = true;
  };

  Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;
  virtual ~Widget();

  // Creates the native window (hidden). Once only.
  void Init(const InitParams& params);
  // Null before Init and after the window was destroyed.
  win::HWND GetNativeWindow() const { return window_; }

  // The view that fills the window; it holds the contents view.
  View* GetRootView() const { return root_view_.get(); }
  // Puts `view` (owned by its client, or handed over to the root) into the root view, replacing the previous
  // contents view, and sizes it to the window.
  void SetContentsView(View* view);
  // Puts `view` (owned by its client) into the root view beneath every view there, the contents view too;
  // like the contents view it fills the window.
  void AddViewBeneathContents(View* view);
  View* GetContentsView() const { return contents_view_; }
  WidgetDelegate* widget_delegate() const { return delegate_; }

  void Show();
  void ShowInactive();
  void Hide();
  // Shows the window directly in `state` (the native widget's own show).
  void ShowInState(ShowState state, const gfx::Rect& restore_bounds);
  bool IsVisible() const;
  // Destroys the native window at once.
  void CloseNow();

  void Activate();
  void Deactivate();
  bool IsActive() const;

  void Maximize();
  void Minimize();
  void Restore();
  bool IsMaximized() const;
  bool IsMinimized() const;
  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const { return fullscreen_; }

  void SetAlwaysOnTop(bool on_top);
  bool IsAlwaysOnTop() const { return always_on_top_; }

  void SetResizable(bool resizable) { resizable_ = resizable; }
  bool IsResizable() const { return resizable_; }

  // Screen DIPs.
  void SetBounds(const gfx::Rect& bounds);
  virtual gfx::Rect GetWindowBoundsInScreen() const;
  gfx::Rect GetRestoredBounds() const;

  // Named properties of the native window.
  void SetNativeWindowProperty(const std::string& name, void* value);
  void* GetNativeWindowProperty(const std::string& name) const;

  // The window's shape: the union of the rectangles (window coordinates); none: the whole window.
  void SetShape(std::unique_ptr<std::vector<gfx::Rect>> shape) { shape_ = std::move(shape); }
  const std::vector<gfx::Rect>* shape() const { return shape_.get(); }

  NonClientFrameView* non_client_frame_view() { return &frame_view_; }
  // Null when the widget has no native window.
  Compositor* GetCompositor() { return window_ ? &compositor_ : nullptr; }

  // Keeps the widget's views in step with the window (DIPs); called by the window procedure.
  void OnWindowBoundsChanged(const gfx::Rect& bounds);

 private:
  static win::LRESULT WindowProcedure(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l);
  win::LRESULT HandleMessage(win::UINT message, win::WPARAM w, win::LPARAM l);
  void UpdateBoundsFromWindow();

  win::HWND window_ = nullptr;
  WidgetDelegate* delegate_ = nullptr;
  WidgetMessageHandler* message_handler_ = nullptr;
  std::unique_ptr<View> root_view_;
  View* contents_view_ = nullptr;
  gfx::Rect window_bounds_;
  bool fullscreen_ = false;
  std::optional<gfx::Rect> bounds_before_fullscreen_;
  bool always_on_top_ = false;
  bool resizable_ = true;
  std::map<std::string, void*> properties_;
  std::unique_ptr<std::vector<gfx::Rect>> shape_;
  NonClientFrameView frame_view_{this};
  Compositor compositor_;
};

}  // namespace views
