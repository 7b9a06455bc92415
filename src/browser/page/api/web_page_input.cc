// Input sent to a page by scripts, and the input its widget is given, as the input event.

#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/ui/dragdrop/file_drag.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/input_event_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/browser/page/api/web_page_texts.h"
#include "src/common/api/native_image.h"

namespace api {

// Carries input both ways between scripts and the page's main widget. A script's event is
// converted to the engine's own type and forwarded to the widget, while events the observed widget
// reports come back through OnInputEvent and are emitted to scripts. The page observes at most one
// widget at a time, held in observed_widget_: ObserveMainFrameWidget moves the observation to the
// current widget, and the deletion of that widget's view ends it. File drags started by scripts
// run here too, apart from that path.
void WebPage::ObserveMainFrameWidget() {
  content::RenderViewHost* view = web_contents() ? web_contents()->GetRenderViewHost() : nullptr;
  content::RenderWidgetHost* widget = view ? view->GetWidget() : nullptr;
  // Returning here keeps the page from being added twice to the same widget, which could report
  // each event twice.
  if (widget == observed_widget_) return;
  // The old widget is left even when there is no new one, so observed_widget_ does not outlast the
  // view it came from.
  StopObservingWidget();
  if (!widget) return;
  widget->AddInputEventObserver(this);
  observed_widget_ = widget;
}

void WebPage::StopObservingWidget() {
  if (observed_widget_) observed_widget_->RemoveInputEventObserver(this);
  observed_widget_ = nullptr;
}

// Everything needed from the view is read before the first event, since listeners run inside Emit.
// The process id is -1 when the view has no process.
void WebPage::RenderViewDeleted(content::RenderViewHost* render_view_host) {
  if (render_view_host->GetWidget() == observed_widget_) StopObservingWidget();
  const int32_t process_id = render_view_host->GetProcess() ? render_view_host->GetProcess()->GetID() : -1;
  const bool current = web_contents() && web_contents()->GetRenderViewHost() == render_view_host;
  base::WeakPtr<WebPage> alive = weak_factory_.GetWeakPtr();
  Emit(page_events::kRenderViewDeleted, process_id);
  // A listener of the first event may destroy the page, so the weak pointer is tested before the
  // page emits again.
  if (current && alive) Emit(page_events::kCurrentRenderViewDeleted, process_id);
}

void WebPage::OnInputEvent(const content::InputEvent& event) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  v8::Local<v8::Value> value;
  // The conversion is picked by the static type of its argument, so a key event has to be cast
  // down for its key fields to reach scripts.
  if (content::InputEvent::IsKeyboardEventType(event.type)) {
    value = binding::ConvertToScript(isolate_, static_cast<const content::KeyboardEvent&>(event));
  } else {
    value = binding::ConvertToScript(isolate_, event);
  }
  if (event.type == content::InputEvent::kMouseWheel && value->IsObject()) {
    // The deltas tell a gesture's closing event from the others.
    const auto& wheel = static_cast<const content::MouseWheelEvent&>(event);
    binding::Dictionary dictionary(isolate_, value.As<v8::Object>());
    dictionary.Set("deltaX", static_cast<double>(wheel.delta_x));
    dictionary.Set("deltaY", static_cast<double>(wheel.delta_y));
  }
  Emit(page_events::kInputEvent, value);
}

// Each branch returns once its event is forwarded, so the exception at the end is met only by a
// type in no branch or an event that does not convert. Without a view the call ends silently.
void WebPage::SendInputEvent(v8::Isolate* isolate, v8::Local<v8::Value> event) {
  content::RenderWidgetHostView* view = web_contents() ? web_contents()->GetRenderWidgetHostView() : nullptr;
  if (!view) return;
  // Done before forwarding, so that the event sent here can also be seen by the page's own
  // observer.
  ObserveMainFrameWidget();
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  content::RenderWidgetHost* widget = view->GetRenderWidgetHost();
  const int32_t type = binding::GetInputEventType(isolate, event);
  // This relies on the engine's enum keeping the mouse types in one unbroken run from kMouseDown
  // to kContextMenu.
  if (type >= content::InputEvent::kMouseDown && type <= content::InputEvent::kContextMenu) {
    content::MouseEvent mouse;
    if (binding::ConvertFromScript(isolate, event, &mouse)) return widget->ForwardMouseEvent(mouse);
  } else if (type == content::InputEvent::kMouseWheel) {
    content::MouseWheelEvent wheel;
    if (binding::ConvertFromScript(isolate, event, &wheel)) {
      // One wheel event from a script becomes a whole gesture of two. A delta_y of 120 goes out
      // first as 120 in the began phase, then as 0 in the ended phase with ends_gesture set.
      wheel.phase = content::MouseWheelEvent::kPhaseBegan;
      wheel.momentum_phase = content::MouseWheelEvent::kPhaseNone;
      widget->ForwardWheelEvent(wheel);
      // A listener may have ended the page, and with it the widget.
      if (!alive || !web_contents() || web_contents()->GetRenderWidgetHostView() != view) return;
      // The gesture's closing event.
      content::MouseWheelEvent closing = wheel;
      closing.delta_x = 0;
      closing.delta_y = 0;
      closing.phase = content::MouseWheelEvent::kPhaseEnded;
      closing.momentum_phase = content::MouseWheelEvent::kPhaseBegan;
      closing.ends_gesture = true;
      widget->ForwardWheelEvent(closing);
      return;
    }
  } else if (content::InputEvent::IsKeyboardEventType(type)) {
    content::NativeKeyboardEvent keyboard;
    if (binding::ConvertFromScript(isolate, event, static_cast<content::KeyboardEvent*>(&keyboard))) {
      // A key going down reaches the page as the raw kind.
      if (keyboard.type == content::InputEvent::kKeyDown) keyboard.type = content::InputEvent::kRawKeyDown;
      return widget->ForwardKeyboardEvent(keyboard);
    }
  }
  isolate->ThrowException(
      v8::Exception::Error(gin::StringToV8(isolate, page_texts::kInvalidInputEventMessage).As<v8::String>()));
}

// A list of files wins over the single file, which is read only when no list can be had. An empty
// list does not fall back to it and ends in the error for missing files. The icon is checked
// first, so a call lacking both gets the icon's error.
void WebPage::StartDrag(binding::ErrorRaiser errors, binding::Dictionary options) {
  std::vector<base::FilePath> files;
  if (!options.Get(page_texts::kDragFilesOption, &files)) {
    base::FilePath file;
    if (options.Get(page_texts::kDragFileOption, &file)) files.push_back(file);
  }
  v8::Local<v8::Value> icon_value;
  if (!options.Get(page_texts::kDragIconOption, &icon_value))
    return errors.ThrowError(page_texts::kDragWithoutIconMessage);
  NativeImage* icon = nullptr;
  // A value that is no image, or an image that is empty, ends the call with no exception thrown
  // here.
  if (!NativeImage::FromScriptValue(isolate_, icon_value, &icon, NativeImage::kWarnOnFailure) || !icon ||
      icon->GetToolkitImage().IsEmpty()) {
    return;
  }
  if (files.empty()) return errors.ThrowError(page_texts::kDragWithoutFilesMessage);
  const gfx::Image image = icon->GetToolkitImage();
  // Tasks run during the drag and may destroy the page (and the icon object): nothing of either is touched
  // once it has begun.
  ui::RunFileDrag(files, image);
}

}  // namespace api
