/*
 * Carries a page's input, visibility and focus between the main process and one renderer. A
 * RenderViewHostImpl owns a RenderWidgetHostImpl built with the same process and routing id, and
 * the widget in turn owns its view. A keyboard event passes the observers and the owner before it
 * reaches the document, and the document's answer comes back through a weakly bound callback.
 * Observers and the owner may destroy the widget while they are being told, so the code checks a
 * weak pointer before touching members again.
 */
#include "engine/content/browser/render_view_host_impl.h"

#include <algorithm>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents_view.h"
#include "engine/content/common/renderer_interfaces.h"
#include "engine/ui/display/screen.h"

namespace content {
namespace {

// The document's name of a keyboard event's type.
const char* DocumentKeyEventType(int32_t type) {
  // Raw and plain key-down both become "keydown"; a type that is neither a press nor a release
  // falls through to "keypress".
  switch (type) {
    case InputEvent::kRawKeyDown:
    case InputEvent::kKeyDown:
      return "keydown";
    case InputEvent::kKeyUp:
      return "keyup";
    default:
      return "keypress";
  }
}

}  // namespace

RenderWidgetHostImpl::RenderWidgetHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view,
                                           bool hidden)
    : process_(process), routing_id_(routing_id), hidden_(hidden) {
  // The view is created while owner_ is still null, since set_owner() can only be called after
  // construction.
  view_ = contents_view ? contents_view->CreateViewForWidget(this) : CreateHeadlessRenderWidgetHostView(this);
  if (!hidden_) view_->Show();
}

// weak_factory_ is declared last and so destroyed first: a key reply arriving later finds a null
// widget.
RenderWidgetHostImpl::~RenderWidgetHostImpl() = default;

void RenderWidgetHostImpl::WasShown() {
  hidden_ = false;
  view_->Show();
  if (RendererControl* renderer = process_->renderer()) renderer->SetPageHidden(routing_id_, false);
}

void RenderWidgetHostImpl::WasHidden() {
  hidden_ = true;
  view_->Hide();
  if (RendererControl* renderer = process_->renderer()) renderer->SetPageHidden(routing_id_, true);
}

// Without a renderer nothing is sent. A missing view gives an empty size, a missing screen a scale
// of 1.0, and a missing owner means not full screen.
void RenderWidgetHostImpl::SynchronizeVisualProperties() {
  RendererControl* renderer = process_->renderer();
  if (!renderer) return;
  const gfx::Size size = view_ ? view_->GetViewBounds().size() : gfx::Size();
  display::Screen* screen = display::Screen::Get();
  const double scale = screen ? screen->GetPrimaryDisplay().device_scale_factor() : 1.0;
  renderer->UpdateVisualProperties(routing_id_, owner_ && owner_->IsFullscreenForVisualProperties(), size.width(),
                                   size.height(), scale);
}

// The view takes the focus before the owner hears of it, so an owner that asks the view's
// HasFocus() gets the new state.
void RenderWidgetHostImpl::Focus() {
  if (view_) view_->Focus();
  if (owner_) owner_->OnWidgetFocused(this);
}

void RenderWidgetHostImpl::Blur() {
  if (view_) view_->Blur();
  if (owner_) owner_->OnWidgetLostFocus(this);
}

void RenderWidgetHostImpl::AddInputEventObserver(InputEventObserver* observer) {
  // A second registration of the same observer is ignored, so it hears an event once.
  if (std::find(input_observers_.begin(), input_observers_.end(), observer) == input_observers_.end()) {
    input_observers_.push_back(observer);
  }
}

void RenderWidgetHostImpl::RemoveInputEventObserver(InputEventObserver* observer) {
  std::erase(input_observers_, observer);
}

bool RenderWidgetHostImpl::NotifyInputObservers(const InputEvent& event) {
  base::WeakPtr<RenderWidgetHostImpl> alive = weak_factory_.GetWeakPtr();
  // An observer may remove itself or others, or end the widget, from its notice.
  const std::vector<InputEventObserver*> observers = input_observers_;
  // With A, B and C registered, if A removes B during its notice, B is skipped and C is still
  // told. An observer added meanwhile is not in the copy and hears the next event first. The
  // liveness test must precede the search, which reads a member.
  for (InputEventObserver* observer : observers) {
    if (!alive) return false;
    if (std::find(input_observers_.begin(), input_observers_.end(), observer) == input_observers_.end()) continue;
    observer->OnInputEvent(event);
  }
  // The last observer may have ended the widget after the loop's final test.
  return static_cast<bool>(alive);
}

void RenderWidgetHostImpl::ForwardMouseEvent(const MouseEvent& event) {
  if (!NotifyInputObservers(event)) return;
  const char* type = event.type == InputEvent::kMouseDown   ? "mousedown"
                     : event.type == InputEvent::kMouseUp   ? "mouseup"
                     : event.type == InputEvent::kMouseMove ? "mousemove"
                                                            : nullptr;
  // Observers have heard the event by now; a type without a document name stops here.
  RendererControl* renderer = process_->renderer();
  if (!type || !renderer) return;
  const gfx::Rect bounds = view_ ? view_->GetViewBounds() : gfx::Rect();
  renderer->DispatchMouseEvent(routing_id_, type, event.x, event.y, static_cast<int32_t>(event.button),
                               event.click_count, event.modifiers, bounds.width(), bounds.height());
}

// Wheel events go to the observers and no further, so the result does not matter.
void RenderWidgetHostImpl::ForwardWheelEvent(const MouseWheelEvent& event) { NotifyInputObservers(event); }

void RenderWidgetHostImpl::ForwardKeyboardEvent(const NativeKeyboardEvent& event) {
  base::WeakPtr<RenderWidgetHostImpl> alive = weak_factory_.GetWeakPtr();
  if (!NotifyInputObservers(event)) return;
  // The owner may end the widget and return false, hence the liveness test before process_ is
  // read.
  if (owner_ && owner_->PreHandleKeyboardEvent(event)) return;
  if (!alive) return;
  RendererControl* renderer = process_->renderer();
  if (!renderer) return;
  // Counted only once a renderer is known to be there, and before the dispatch, so that
  // InputAnswered() in the reply matches it.
  hang_monitor_.InputSent();
  // The callback holds its own copy of the event, because the caller's may be gone when the
  // document answers.
  renderer->DispatchKeyEvent(
      routing_id_, DocumentKeyEventType(event.type), ui::DomKeyToKeyString(event.dom_key),
      ui::DomCodeToCodeString(event.dom_code), event.modifiers,
      base::BindOnce(
          [](base::WeakPtr<RenderWidgetHostImpl> widget, NativeKeyboardEvent event, bool handled) {
            if (!widget) return;
            widget->hang_monitor_.InputAnswered();
            // Whoever heard that the renderer answers again may have ended the widget.
            if (handled || !widget || !widget->owner_) return;
            widget->owner_->HandleUnhandledKeyboardEvent(event);
          },
          weak_factory_.GetWeakPtr(), event));
}

void RenderWidgetHostImpl::OnHangChanged(bool unresponsive) {
  if (!owner_) return;
  if (unresponsive) {
    owner_->RendererUnresponsive(this);
  } else {
    owner_->RendererResponsive(this);
  }
}

RenderViewHostImpl::RenderViewHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view,
                                       bool hidden)
    : process_(process),
      routing_id_(routing_id),
      widget_(std::make_unique<RenderWidgetHostImpl>(process, routing_id, contents_view, hidden)) {}

RenderViewHostImpl::~RenderViewHostImpl() = default;

}  // namespace content
