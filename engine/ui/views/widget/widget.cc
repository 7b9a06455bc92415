/*
 * Ties a tree of views to one native window: operations go out as window calls, and their effects
 * come back as messages that the window procedure routes to the widget. A message goes to the
 * message handler first and then, if not handled, to the code that refreshes the bounds or calls
 * the delegate. Bounds are held in DIPs and converted to pixels around the window calls. The
 * handle exists from Init until the window's last message, and operations on the window test it
 * first.
 */
#include "engine/ui/views/widget/widget.h"

#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_win.h"
#include "engine/ui/views/view.h"
#include "engine/win/window.h"

namespace views {
namespace {

constexpr char kWindowClassName[] = "KestraneWidget";

// The static runs the registration once per process, so later widgets reuse the class and their
// `procedure` argument is ignored.
void RegisterWindowClass(win::WNDPROC procedure) {
  static const bool registered = [procedure] {
    win::WNDCLASSEX window_class;
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = kWindowClassName;
    return win::RegisterClassEx(&window_class) != 0;
  }();
  CHECK(registered) << "the widget window class could not be registered";
}

gfx::Rect ToGfx(const win::RECT& rect) {
  gfx::Rect result;
  result.SetByBounds(rect.left, rect.top, rect.right, rect.bottom);
  return result;
}

}  // namespace

int NonClientFrameView::NonClientHitTest(const gfx::Point& point) const {
  const gfx::Rect window(widget_->GetWindowBoundsInScreen().size());
  if (!window.Contains(point)) return win::HTNOWHERE;
  if (!widget_->IsResizable() || widget_->IsMaximized() || widget_->IsFullscreen()) return win::HTCLIENT;
  const bool left = point.x() < kResizeBorder;
  const bool right = point.x() >= window.width() - kResizeBorder;
  const bool top = point.y() < kResizeBorder;
  const bool bottom = point.y() >= window.height() - kResizeBorder;
  // Corners are tested before edges because a corner point satisfies both. In an 800 x 600 window,
  // (3, 595) has x < 8 and y >= 592, so it gives HTBOTTOMLEFT; tested after the edges it would
  // give HTLEFT.
  if (top && left) return win::HTTOPLEFT;
  if (top && right) return win::HTTOPRIGHT;
  if (bottom && left) return win::HTBOTTOMLEFT;
  if (bottom && right) return win::HTBOTTOMRIGHT;
  if (left) return win::HTLEFT;
  if (right) return win::HTRIGHT;
  if (top) return win::HTTOP;
  if (bottom) return win::HTBOTTOM;
  return win::HTCLIENT;
}

Widget::Widget() : root_view_(std::make_unique<View>()) { root_view_->widget_ = this; }

Widget::~Widget() {
  DCHECK_ON_MAIN_THREAD();
  if (window_) {
    const win::HWND window = std::exchange(window_, nullptr);
    // Cleared before the window is destroyed, so the messages sent during destruction find no
    // widget and reach neither the message handler nor the delegate.
    win::SetWindowLongPtr(window, win::GWLP_USERDATA, 0);
    win::DestroyWindow(window);
  }
  // A contents view that outlives the widget (owned by its client) is told it left it; the root deletes the
  // others with itself.
  if (contents_view_ && contents_view_->owned_by_client()) root_view_->RemoveChildView(contents_view_);
  contents_view_ = nullptr;
  root_view_.reset();
}

void Widget::Init(const InitParams& params) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(!window_) << "a widget is initialised once";
  RegisterWindowClass(&Widget::WindowProcedure);
  delegate_ = params.delegate;
  message_handler_ = params.message_handler;
  resizable_ = params.resizable;
  // No window exists yet to take a scale from, hence the null handle.
  const gfx::Rect pixels = display::ScreenWin::DipToPhysicalRect(nullptr, params.bounds);
  window_ = win::CreateWindowEx(0, kWindowClassName, "", win::WS_POPUP, pixels.x(), pixels.y(), pixels.width(),
                                pixels.height(), nullptr, nullptr);
  CHECK(window_) << "the widget's window could not be created";
  // Messages sent while CreateWindowEx runs come before this link and get default handling, so the
  // bounds have to be read explicitly afterwards. That happens before the contents view is added,
  // because the view is sized from the root.
  win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
  UpdateBoundsFromWindow();
  if (delegate_) {
    if (View* contents = delegate_->GetContentsView()) SetContentsView(contents);
  }
}

void Widget::SetContentsView(View* view) {
  if (view == contents_view_) return;
  if (contents_view_) {
    View* old = contents_view_;
    // Cleared before the removal, so observers told of it do not get the outgoing view from
    // GetContentsView.
    contents_view_ = nullptr;
    root_view_->RemoveChildView(old);
    if (!old->owned_by_client()) delete old;
  }
  contents_view_ = view;
  if (!view) return;
  root_view_->AddChildView(view);
  view->SetBoundsRect(gfx::Rect(root_view_->size()));
}

void Widget::AddViewBeneathContents(View* view) {
  CHECK(view->owned_by_client()) << "a view beneath the contents belongs to its client";
  root_view_->AddChildViewAt(view, 0);
  view->SetBoundsRect(gfx::Rect(root_view_->size()));
}

void Widget::Show() {
  if (window_) win::ShowWindow(window_, win::SW_SHOW);
  Activate();
}

void Widget::ShowInactive() {
  if (window_) win::ShowWindow(window_, win::SW_SHOWNOACTIVATE);
}

void Widget::Hide() {
  if (window_) win::ShowWindow(window_, win::SW_HIDE);
}

void Widget::ShowInState(ShowState state, const gfx::Rect& restore_bounds) {
  if (!window_) return;
  // Empty bounds keep the window where it is; others are applied before showing.
  if (!restore_bounds.IsEmpty()) SetBounds(restore_bounds);
  switch (state) {
    case ShowState::kMaximized:
      win::ShowWindow(window_, win::SW_SHOWMAXIMIZED);
      break;
    case ShowState::kMinimized:
      win::ShowWindow(window_, win::SW_SHOWMINIMIZED);
      break;
    case ShowState::kInactive:
      win::ShowWindow(window_, win::SW_SHOWNOACTIVATE);
      break;
    // kDefault, kNormal and kFullscreen all end here; the fullscreen flag is changed only by
    // SetFullscreen.
    default:
      win::ShowWindow(window_, win::SW_SHOWNORMAL);
      break;
  }
}

bool Widget::IsVisible() const { return window_ && win::IsWindowVisible(window_); }

void Widget::CloseNow() {
  if (window_) win::DestroyWindow(window_);
}

void Widget::Activate() {
  if (window_) win::SetFocus(window_);
}

void Widget::Deactivate() {
  // Focus is dropped only when this window holds it, so another window's focus is left alone.
  if (window_ && win::GetFocus() == window_) win::SetFocus(nullptr);
}

bool Widget::IsActive() const { return window_ && win::GetFocus() == window_; }

void Widget::Maximize() {
  if (window_) win::ShowWindow(window_, win::SW_MAXIMIZE);
}

void Widget::Minimize() {
  if (window_) win::ShowWindow(window_, win::SW_MINIMIZE);
}

void Widget::Restore() {
  if (window_) win::ShowWindow(window_, win::SW_RESTORE);
}

bool Widget::IsMaximized() const { return window_ && win::IsZoomed(window_); }
bool Widget::IsMinimized() const { return window_ && win::IsIconic(window_); }

void Widget::SetFullscreen(bool fullscreen) {
  if (!window_ || fullscreen == fullscreen_) return;
  if (fullscreen) {
    // Saved before the window is moved, since the resulting size message overwrites the current
    // bounds. The flag is also set first, so delegate hooks run by the move already see
    // fullscreen.
    bounds_before_fullscreen_ = GetWindowBoundsInScreen();
    fullscreen_ = true;
    const display::Display display = display::ScreenWin::GetDisplayNearestWindow(window_);
    gfx::Rect pixels = display.bounds();
    if (const display::Screen* screen = display::Screen::Get()) pixels = screen->GetBoundsInPixels(display);
    win::SetWindowPos(window_, nullptr, pixels.x(), pixels.y(), pixels.width(), pixels.height(), 0);
    return;
  }
  fullscreen_ = false;
  if (bounds_before_fullscreen_) SetBounds(*std::exchange(bounds_before_fullscreen_, std::nullopt));
  if (delegate_) delegate_->OnWidgetLeftFullscreen();
}

void Widget::SetAlwaysOnTop(bool on_top) {
  if (on_top == always_on_top_) return;
  always_on_top_ = on_top;
  if (delegate_) delegate_->OnWidgetAlwaysOnTopChanged();
}

void Widget::SetBounds(const gfx::Rect& bounds) {
  if (!window_) return;
  const gfx::Rect pixels = display::ScreenWin::DipToPhysicalRect(window_, bounds);
  // The stored bounds are not touched here; they follow when WM_SIZE or WM_MOVE arrives.
  win::SetWindowPos(window_, nullptr, pixels.x(), pixels.y(), pixels.width(), pixels.height(), 0);
}

gfx::Rect Widget::GetWindowBoundsInScreen() const { return window_bounds_; }

// In fullscreen the answer is the bounds saved on entry, otherwise the window's normal placement
// converted to DIPs. Without a window, or when the query fails, it is the last known bounds.
gfx::Rect Widget::GetRestoredBounds() const {
  if (fullscreen_ && bounds_before_fullscreen_) return *bounds_before_fullscreen_;
  if (!window_) return window_bounds_;
  win::WINDOWPLACEMENT placement;
  placement.length = sizeof(placement);
  if (!win::GetWindowPlacement(window_, &placement)) return window_bounds_;
  return display::ScreenWin::PhysicalToDipRect(window_, ToGfx(placement.rcNormalPosition));
}

// A null value erases the entry, so reading a property back as null means it is not set.
void Widget::SetNativeWindowProperty(const std::string& name, void* value) {
  if (value) {
    properties_[name] = value;
  } else {
    properties_.erase(name);
  }
}

void* Widget::GetNativeWindowProperty(const std::string& name) const {
  const auto found = properties_.find(name);
  return found == properties_.end() ? nullptr : found->second;
}

// The loop walks a copy of the child list, because SetBoundsRect calls observers that may change
// the list during the iteration.
void Widget::OnWindowBoundsChanged(const gfx::Rect& bounds) {
  window_bounds_ = bounds;
  root_view_->SetBoundsRect(gfx::Rect(bounds.size()));
  // The contents view and the views beneath it fill the window.
  for (View* child : std::vector<View*>(root_view_->children())) child->SetBoundsRect(gfx::Rect(bounds.size()));
}

void Widget::UpdateBoundsFromWindow() {
  win::RECT rect;
  if (!window_ || !win::GetWindowRect(window_, &rect)) return;
  OnWindowBoundsChanged(display::ScreenWin::PhysicalToDipRect(window_, ToGfx(rect)));
}

win::LRESULT Widget::WindowProcedure(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l) {
  auto* widget = reinterpret_cast<Widget*>(win::GetWindowLongPtr(window, win::GWLP_USERDATA));
  if (!widget) return win::DefWindowProc(window, message, w, l);
  if (widget->message_handler_) {
    win::LRESULT result = 0;
    // A handled message skips HandleMessage entirely: a handled WM_SIZE, for example, neither
    // updates the bounds nor reaches the delegate.
    if (widget->message_handler_->PreHandleMessage(message, w, l, &result)) return result;
  }
  return widget->HandleMessage(message, w, l);
}

win::LRESULT Widget::HandleMessage(win::UINT message, win::WPARAM w, win::LPARAM l) {
  // Kept in a local because a delegate hook can destroy the window, which clears the member,
  // before the default procedure is called with it.
  const win::HWND window = window_;
  switch (message) {
    case win::WM_SIZE:
      // Minimizing leaves the stored bounds and the view sizes as they were, but the delegate is
      // still told.
      if (w != win::SIZE_MINIMIZED) UpdateBoundsFromWindow();
      if (delegate_) delegate_->OnWidgetResized();
      return 0;
    case win::WM_MOVE:
      UpdateBoundsFromWindow();
      if (delegate_) delegate_->OnWidgetMoved();
      return 0;
    case win::WM_SETFOCUS:
      if (delegate_) delegate_->OnWidgetActivationChanged(true);
      return 0;
    case win::WM_KILLFOCUS:
      if (delegate_) delegate_->OnWidgetActivationChanged(false);
      return 0;
    case win::WM_SHOWWINDOW:
      // `w` is zero when the window is being hidden; showing it is not reported.
      if (!w && delegate_) delegate_->OnWidgetHidden();
      return 0;
    case win::WM_CLOSE:
      // The owner decides: it closes the window itself when nobody objects.
      if (delegate_) {
        delegate_->OnWidgetCloseRequested();
      } else {
        CloseNow();
      }
      return 0;
    case win::WM_APPCOMMAND:
      // The command is in the low 12 bits of the high word, below the device bits: a high word of
      // 0x8001 gives command 1.
      if (delegate_ && delegate_->ExecuteWindowsCommand(win::HIWORD(static_cast<win::WPARAM>(l)) & 0x0fff)) return 1;
      return win::DefWindowProc(window, message, w, l);
    case win::WM_DESTROY:
      if (delegate_) delegate_->OnWidgetDestroyed();
      return 0;
    case win::WM_NCDESTROY:
      // This is the last message a window receives. During WM_DESTROY the handle is still set, so
      // OnWidgetDestroyed runs before the widget loses it.
      window_ = nullptr;
      return 0;
    default:
      return win::DefWindowProc(window, message, w, l);
  }
}

}  // namespace views
