/*
 * Carries the state a native window keeps around its toolkit widget and passes its events on to
 * the observers. Construction ties the widget back to the object, links the parent and enters the
 * window in the open-window list; NotifyWindowClosed undoes the links to children and list once,
 * whether a close or the destructor reaches it first. Size limits are stored in one form, for the
 * window or for its content, and the other form is computed when read. Notices that carry a
 * `prevent` pointer let an observer refuse.
 */
#include "src/browser/window/platform_window.h"

#include <algorithm>
#include <functional>

#include "engine/base/logging.h"
#include "engine/base/numerics/clamped_math.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/display/screen_win.h"
#include "engine/ui/views/view.h"
#include "engine/ui/views/widget/widget.h"
#include "src/browser/window/open_window_list.h"

namespace browser {
namespace {

// Raised by each construction and not lowered by the destructor, so it counts the windows made so
// far, not those still open.
int g_constructed_windows = 0;

// The widget's named property that leads back to its native window.
constexpr char kPlatformWindowProperty[] = "__KESTRANE_PLATFORM_WINDOW__";

// The background material that keeps a window's default background white.
constexpr char kOpaqueMaterial[] = "none";

// A limit of 0 or less means none.
SizeConstraints ConvertConstraints(const SizeConstraints& from,
                                   const std::function<gfx::Rect(const gfx::Rect&)>& convert) {
  // A side without a limit stays at its default: converting an empty size could add the frame to
  // it, and 0 by 0 would come back as a real limit, say 16 by 39.
  SizeConstraints converted;
  if (from.HasMaximumSize()) converted.maximum_size = convert(gfx::Rect(from.maximum_size)).size();
  if (from.HasMinimumSize()) converted.minimum_size = convert(gfx::Rect(from.minimum_size)).size();
  return converted;
}

}  // namespace

PlatformWindow::PlatformWindow(OpenWindowList* window_list, PlatformWindow* parent)
    : PlatformWindow(window_list, ConstructionOptions(), parent) {}

PlatformWindow::PlatformWindow(OpenWindowList* window_list, const ConstructionOptions& options, PlatformWindow* parent)
    : window_list_(window_list), widget_(std::make_unique<views::Widget>()) {
  DCHECK_ON_MAIN_THREAD();
  ++g_constructed_windows;
  // Stored from the base class, so the pointer FromWidget casts back is exactly a PlatformWindow,
  // whatever class derives from it.
  widget_->SetNativeWindowProperty(kPlatformWindowProperty, this);
  SetParentPointer(parent);
  has_frame_ = options.has_frame;
  transparent_ = options.transparent;
  third_flag_ = options.third_flag;
  title_bar_style_ = options.title_bar_style;
  text_d_ = options.text_d;
  title_bar_overlay_ = options.title_bar_overlay;
  title_bar_overlay_height_ = options.title_bar_overlay_height;
  // Modal only counts with a parent. SetParentPointer leaves the flag alone, so a later change of
  // parent does not alter it.
  modal_ = parent && options.modal;
  // Last: the list may hand the window to others at once.
  window_list_->AddWindow(this);
}

PlatformWindow::~PlatformWindow() {
  DCHECK_ON_MAIN_THREAD();
  // The widget goes first. If closing it already reports the close, the call below finds closed_
  // set and does nothing; otherwise observers and list hear of it now.
  if (widget_->GetNativeWindow()) widget_->CloseNow();
  NotifyWindowClosed();
  // Takes this window out of its parent's child list, which would otherwise keep a pointer to a
  // destroyed window.
  SetParentPointer(nullptr);
}

// Walks up from the proposed parent; meeting this window means the link would close a ring. A
// window asked about its own grandchild passes the grandchild and the child, then finds itself and
// answers false. Null is accepted, as is a window with no tie to this one.
bool PlatformWindow::CanHaveParent(const PlatformWindow* parent) const {
  for (const PlatformWindow* ancestor = parent; ancestor; ancestor = ancestor->parent_) {
    if (ancestor == this) return false;
  }
  return true;
}

void PlatformWindow::SetParentWindow(PlatformWindow* parent) { SetParentPointer(parent); }

void PlatformWindow::SetParentPointer(PlatformWindow* parent) {
  // Checked before anything changes, since a ring would make the ancestor walk endless. A
  // violation ends the process, so a doubtful parent has to be put to CanHaveParent first.
  CHECK(CanHaveParent(parent)) << "a window cannot be its own ancestor";
  // Erasing before adding keeps one entry per child: setting the same parent again only moves the
  // window to the end of the list.
  if (parent_) std::erase(parent_->child_windows_, this);
  parent_ = parent;
  if (parent_) parent_->child_windows_.push_back(this);
}

void PlatformWindow::SetContentView(views::View* view) {
  content_view_ = view;
  widget_->SetContentsView(view);
}

// Takes only an exact match with an entry of kWindowAnchors; any other text returns false and
// leaves the former value in place.
bool PlatformWindow::ApplyTextA(const std::string& text) {
  for (const char* anchor : kWindowAnchors) {
    if (text == anchor) {
      text_a_ = text;
      return true;
    }
  }
  return false;
}

win::HWND PlatformWindow::GetNativeHandle() const { return widget_->GetNativeWindow(); }

int PlatformWindow::GetConstructedWindowCount() { return g_constructed_windows; }

PlatformWindow* PlatformWindow::FromWidget(const views::Widget* widget) {
  return widget ? static_cast<PlatformWindow*>(widget->GetNativeWindowProperty(kPlatformWindowProperty)) : nullptr;
}

// The conversion works on bounds, so the size travels as a rectangle at the origin and the
// position that comes back is dropped.
void PlatformWindow::SetContentSize(const gfx::Size& size, bool animate) {
  SetSize(ContentBoundsToWindowBounds(gfx::Rect(size)).size(), animate);
}

// An empty material counts as none chosen, so only a named material other than the opaque one
// makes a window translucent without the transparent flag.
bool PlatformWindow::IsTranslucent() const { return transparent_ || (!text_d_.empty() && text_d_ != kOpaqueMaterial); }

// Setting one form clears the other, so at most one is stored and the getters never have to choose
// between two that disagree.
void PlatformWindow::SetSizeConstraints(const SizeConstraints& constraints) {
  size_constraints_ = constraints;
  content_size_constraints_.reset();
}

SizeConstraints PlatformWindow::GetSizeConstraints() const {
  if (size_constraints_) return *size_constraints_;
  if (!content_size_constraints_) return SizeConstraints();
  // Converted at each call and not stored, so the answer follows the conversion in force at that
  // moment.
  return ConvertConstraints(*content_size_constraints_,
                            [this](const gfx::Rect& rect) { return ContentBoundsToWindowBounds(rect); });
}

void PlatformWindow::SetContentSizeConstraints(const SizeConstraints& constraints) {
  content_size_constraints_ = constraints;
  size_constraints_.reset();
}

SizeConstraints PlatformWindow::GetContentSizeConstraints() const {
  if (content_size_constraints_) return *content_size_constraints_;
  if (!size_constraints_) return SizeConstraints();
  return ConvertConstraints(*size_constraints_,
                            [this](const gfx::Rect& rect) { return WindowBoundsToContentBounds(rect); });
}

void PlatformWindow::SetMinimumSize(const gfx::Size& size) {
  // Reads both limits so that the maximum survives. If they were held for the content, this also
  // switches the stored form: the converted maximum is from then on a fixed window limit.
  SizeConstraints constraints = GetSizeConstraints();
  constraints.minimum_size = size;
  SetSizeConstraints(constraints);
}

void PlatformWindow::SetMaximumSize(const gfx::Size& size) {
  SizeConstraints constraints = GetSizeConstraints();
  constraints.maximum_size = size;
  SetSizeConstraints(constraints);
}

gfx::Size PlatformWindow::GetContentMaximumSize() const {
  const SizeConstraints constraints = GetContentSizeConstraints();
  gfx::Size maximum = constraints.maximum_size;
  // No limit must stay no limit; raising 0 to the floor below would impose one.
  if (!constraints.HasMaximumSize() || !transparent_) return maximum;
  // The smallest window the system still draws a transparent frame for.
  constexpr int kMinimumTransparentPixels = 64;
  const float scale = display::ScreenWin::GetScaleFactorForWindow(widget_->GetNativeWindow());
  // Rounded up so the floor is not missed after scaling: at 1.5, 64 pixels are 42.67 units, and 43
  // gives 64.5 pixels where 42 would give only 63.
  const int dip = base::ClampCeil<int>(kMinimumTransparentPixels / scale);
  // Each side is raised on its own: with a floor of 43, a maximum of 20 by 500 becomes 43 by 500.
  maximum.SetToMax(gfx::Size(dip, dip));
  return maximum;
}

void PlatformWindow::SetTextB(const std::string& text) { text_b_ = base::UTF8ToUTF16(text); }
std::string PlatformWindow::GetTextB() const { return base::UTF16ToUTF8(text_b_); }

int PlatformWindow::NonClientHitTest(const gfx::Point& point) {
  // Borders are tried before the draggable regions, so a region that reaches the window's edge
  // does not take away resizing there.
  if ((!has_frame_ || has_client_frame_) && IsResizable()) {
    const int border = widget_->non_client_frame_view()->NonClientHitTest(point);
    // Only the resize borders count here: the frame's client answer is the draggable regions' to give.
    if (border != 0 && border != 1) return border;
  }
  // In full screen the providers are not asked, so no region can offer the window for dragging.
  if (widget_->IsFullscreen()) return 0;
  // Copied: a provider may add or remove providers while it answers.
  const std::vector<DraggableRegionProvider*> providers = draggable_region_providers_;
  for (DraggableRegionProvider* provider : providers) {
    // The first nonzero answer wins, so where regions overlap the provider added earlier decides.
    if (const int code = provider->NonClientHitTest(point)) return code;
  }
  return 0;
}

void PlatformWindow::AddDraggableRegionProvider(DraggableRegionProvider* provider) {
  // A second registration is ignored, so the providers are each asked once per hit test.
  if (std::find(draggable_region_providers_.begin(), draggable_region_providers_.end(), provider) ==
      draggable_region_providers_.end()) {
    draggable_region_providers_.push_back(provider);
  }
}

void PlatformWindow::RemoveDraggableRegionProvider(DraggableRegionProvider* provider) {
  std::erase(draggable_region_providers_, provider);
}

void PlatformWindow::AddBackgroundThrottlingSource(BackgroundThrottlingSource* source) {
  background_throttling_sources_.insert(source);
  UpdateBackgroundThrottling();
}

void PlatformWindow::RemoveBackgroundThrottlingSource(BackgroundThrottlingSource* source) {
  background_throttling_sources_.erase(source);
  UpdateBackgroundThrottling();
}

void PlatformWindow::UpdateBackgroundThrottling() {
  views::Compositor* compositor = widget_ ? widget_->GetCompositor() : nullptr;
  // Nothing is remembered for later: without a compositor the setting is worked out again at the
  // next call.
  if (!compositor) return;
  bool enable = true;
  for (const BackgroundThrottlingSource* source : background_throttling_sources_) {
    // One source that refuses throttling turns it off for the whole window, as all share the
    // compositor; with no sources it stays on. A source's changed answer takes effect only when
    // this function runs again.
    if (!source->GetBackgroundThrottling()) {
      enable = false;
      break;
    }
  }
  compositor->SetBackgroundThrottling(enable);
}

void PlatformWindow::NotifyCloseButtonClicked() {
  bool prevent = false;
  // The observers share one flag and are all asked, even after one has prevented the close.
  for (PlatformWindowObserver& observer : observers_) observer.OnWillClose(&prevent);
  if (prevent) {
    window_list_->WindowCloseCancelled(this);
    return;
  }
  // Reached only with `prevent` still false, so a true value afterwards comes from this second
  // round alone.
  for (PlatformWindowObserver& observer : observers_) observer.OnCloseButtonClicked(&prevent);
  // An observer that prevents here has taken the close over; the close is not cancelled.
  if (prevent) return;
  CloseImmediately();
}

void PlatformWindow::NotifyWindowClosed() {
  if (closed_) return;
  // Set before anyone is told, so a close requested from inside a notice, or the destructor later,
  // stops at the check above.
  closed_ = true;
  // The children stay open without a parent: a closed window's pointer must not outlive it.
  const std::vector<PlatformWindow*> children = child_windows_;
  // SetParentPointer erases the child from child_windows_, so the loop needs the copy.
  for (PlatformWindow* child : children) child->SetParentPointer(nullptr);
  for (PlatformWindowObserver& observer : observers_) observer.OnClosed();
  // Last, because emptying the list announces that all windows are closed; this window's own
  // observers have heard OnClosed by then.
  window_list_->RemoveWindow(this);
}

void PlatformWindow::NotifyEndSession() {
  for (PlatformWindowObserver& observer : observers_) observer.OnEndSession();
}

void PlatformWindow::NotifyBlur() {
  for (PlatformWindowObserver& observer : observers_) observer.OnBlur();
}

void PlatformWindow::NotifyFocus() {
  for (PlatformWindowObserver& observer : observers_) observer.OnFocus();
}

void PlatformWindow::NotifyShow() {
  for (PlatformWindowObserver& observer : observers_) observer.OnShow();
}

void PlatformWindow::NotifyHide() {
  for (PlatformWindowObserver& observer : observers_) observer.OnHide();
}

void PlatformWindow::NotifyMaximize() {
  for (PlatformWindowObserver& observer : observers_) observer.OnMaximize();
}

void PlatformWindow::NotifyUnmaximize() {
  for (PlatformWindowObserver& observer : observers_) observer.OnUnmaximize();
}

void PlatformWindow::NotifyMinimize() {
  for (PlatformWindowObserver& observer : observers_) observer.OnMinimize();
}

void PlatformWindow::NotifyRestore() {
  for (PlatformWindowObserver& observer : observers_) observer.OnRestore();
}

// The flag is passed on without being reset, so the caller must start it at false and read it
// after the call.
void PlatformWindow::NotifyWillResize(const gfx::Rect& new_bounds, ui::ResizeEdge edge, bool* prevent) {
  for (PlatformWindowObserver& observer : observers_) observer.OnWillResize(new_bounds, edge, prevent);
}

void PlatformWindow::NotifyResize() {
  // Goes out before OnResize, so observers handling the resize already know the new overlay
  // rectangle.
  NotifyControlsOverlayLayout();
  for (PlatformWindowObserver& observer : observers_) observer.OnResize();
}

void PlatformWindow::NotifyResized() {
  for (PlatformWindowObserver& observer : observers_) observer.OnResized();
}

void PlatformWindow::NotifyWillMove(const gfx::Rect& new_bounds, bool* prevent) {
  for (PlatformWindowObserver& observer : observers_) observer.OnWillMove(new_bounds, prevent);
}

void PlatformWindow::NotifyMove() {
  for (PlatformWindowObserver& observer : observers_) observer.OnMove();
}

void PlatformWindow::NotifyMoved() {
  for (PlatformWindowObserver& observer : observers_) observer.OnMoved();
}

void PlatformWindow::NotifyEnterFullScreen() {
  // The same order as for a resize: the overlay first, then the change of state.
  NotifyControlsOverlayLayout();
  for (PlatformWindowObserver& observer : observers_) observer.OnEnterFullScreen();
}

void PlatformWindow::NotifyLeaveFullScreen() {
  NotifyControlsOverlayLayout();
  for (PlatformWindowObserver& observer : observers_) observer.OnLeaveFullScreen();
}

void PlatformWindow::NotifyEnterPageFullScreen() {
  for (PlatformWindowObserver& observer : observers_) observer.OnEnterPageFullScreen();
}

void PlatformWindow::NotifyLeavePageFullScreen() {
  for (PlatformWindowObserver& observer : observers_) observer.OnLeavePageFullScreen();
}

void PlatformWindow::NotifyAlwaysOnTopChanged() {
  for (PlatformWindowObserver& observer : observers_) observer.OnAlwaysOnTopChanged();
}

void PlatformWindow::NotifySystemContextMenu(int x, int y, bool* prevent) {
  for (PlatformWindowObserver& observer : observers_) observer.OnSystemContextMenu(x, y, prevent);
}

// Observers can only watch here: no result comes back to the caller.
void PlatformWindow::NotifyWindowMessage(uint32_t message, uintptr_t w, intptr_t l) {
  for (PlatformWindowObserver& observer : observers_) observer.OnWindowMessage(message, w, l);
}

void PlatformWindow::NotifyAppCommand(const std::string& command_name) {
  for (PlatformWindowObserver& observer : observers_) observer.OnAppCommand(command_name);
}

void PlatformWindow::NotifyControlsOverlayLayout() {
  // Without an overlay nothing is sent, so observers are not told when one disappears.
  if (const std::optional<gfx::Rect> overlay = GetControlsOverlayRect()) {
    for (PlatformWindowObserver& observer : observers_) observer.OnControlsOverlayLayout(*overlay);
  }
}

}  // namespace browser
