#include "engine/renderer/web/form_input.h"

#include <string>

#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame.h"

namespace web {

void FocusElement(Frame& frame, dom::Node* element) {
  Frame::UserGestureScope gesture(frame);
  dom::Node* previous = frame.focused_element();
  if (previous != element) {
    frame.set_focused_element(element);
    if (previous && IsTextField(*previous) && frame.autofill_client()) {
      frame.autofill_client()->TextFieldDidEndEditing(*previous);
    }
    frame.NotifyFocusedElementChanged(element);
  }
  frame.NotifyFocusChangeCompleted();
}

void ClickNode(Frame& frame, dom::Node& node) {
  {
    Frame::UserGestureScope gesture(frame);
    if (frame.autofill_client()) frame.autofill_client()->DidReceivePointerDownInNode(node);
  }
  FocusElement(frame, IsFormControl(node) ? &node : nullptr);
}

void TypeIntoControl(Frame& frame, dom::Node& control, std::string_view value) {
  Frame::UserGestureScope gesture(frame);
  control.SetAttribute("value", value);
  FormControlState& state = frame.form_controls().Of(control);
  state.suggested_value.reset();
  state.autofill_state = kNotAutofilledState;
  state.selection.reset();
  if (frame.autofill_client()) frame.autofill_client()->UserChangedValue(control);
}

void PressKey(Frame& frame, dom::Node& control, int key_code) {
  Frame::UserGestureScope gesture(frame);
  if (IsTextField(control) && frame.autofill_client()) {
    frame.autofill_client()->TextFieldDidReceiveKeyDown(control, key_code);
  }
}

void OpenDataListChooser(Frame& frame, dom::Node& input) {
  Frame::UserGestureScope gesture(frame);
  const std::string* list_id = IsInputElement(input) && IsTextField(input) ? input.GetAttribute("list") : nullptr;
  dom::Node* list = list_id ? input.document().GetElementById(*list_id) : nullptr;
  if (list && list->IsHtmlElement("datalist") && frame.autofill_client()) {
    frame.autofill_client()->OpenTextDataListChooser(input);
  }
}

}  // namespace web
