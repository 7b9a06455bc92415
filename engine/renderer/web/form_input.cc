/*
 * Turns simulated user actions into calls on the autofill client and events for the page, each
 * under a gesture scope on the frame. ClickNode runs press, focus change, release and activation
 * in that order, using FocusElement for the second step. Listeners run synchronously between the
 * steps and may remove nodes or replace the document, so the click and focus paths check again
 * with StillThere before they touch a node.
 */
#include "engine/renderer/web/form_input.h"

#include <string>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/user_input_events.h"

namespace web {

namespace {

UserEvent Event(const char* class_name, std::string type, bool bubbles, bool cancelable) {
  UserEvent event;
  event.class_name = class_name;
  event.type = std::move(type);
  event.bubbles = bubbles;
  event.cancelable = cancelable;
  return event;
}

// Whether `node` is still of the frame's current document and in its tree: a listener may have moved it out.
bool StillThere(Frame& frame, const dom::Document* document, const dom::Node& node) {
  // The document is compared first: once it has been replaced its nodes are gone, and the short
  // circuit keeps `node` from being read.
  return &frame.document() == document && node.IsConnected();
}

}  // namespace

void FocusElement(Frame& frame, dom::Node* element) {
  Frame::UserGestureScope gesture(frame);
  dom::Node* previous = frame.focused_element();
  if (previous != element) {
    // Set before anyone is told, so the client, the observers and the listeners already find the
    // new element in focused_element().
    frame.set_focused_element(element);
    if (previous && IsTextField(*previous) && frame.autofill_client()) {
      frame.autofill_client()->TextFieldDidEndEditing(*previous);
    }
    frame.NotifyFocusedElementChanged(element);
    const dom::Document* document = &frame.document();
    if (previous && StillThere(frame, document, *previous)) {
      // blur, then focusout, which bubbles.
      for (bool bubbles : {false, true}) {
        if (!StillThere(frame, document, *previous)) break;
        UserEvent blur = Event("FocusEvent", bubbles ? "focusout" : "blur", bubbles, false);
        blur.related_target = element;
        FireUserEvent(frame, *previous, blur);
      }
    }
    for (bool bubbles : {false, true}) {
      // A blur listener may itself move the focus. If leaving A for B makes A's listener focus C,
      // B is no longer the focused element and gets neither focus nor focusin.
      if (!element || !StillThere(frame, document, *element) || frame.focused_element() != element) break;
      UserEvent focus = Event("FocusEvent", bubbles ? "focusin" : "focus", bubbles, false);
      focus.related_target = previous;
      FireUserEvent(frame, *element, focus);
    }
  }
  frame.NotifyFocusChangeCompleted();
}

void ClickNode(Frame& frame, dom::Node& node) {
  const dom::Document* document = &frame.document();
  bool canceled;
  {
    Frame::UserGestureScope gesture(frame);
    if (frame.autofill_client()) frame.autofill_client()->DidReceivePointerDownInNode(node);
    UserEvent down = Event("MouseEvent", "mousedown", true, true);
    down.detail = 1;
    canceled = FireUserEvent(frame, node, down);
  }
  // A canceled press leaves the focus where it was.
  if (!canceled && StillThere(frame, document, node)) FocusElement(frame, IsFormControl(node) ? &node : nullptr);
  // Listeners of mousedown, blur or focus may have removed the node. A canceled press that left it
  // in place still goes on to mouseup and click; only the focus change is skipped.
  if (!StillThere(frame, document, node)) return;
  Frame::UserGestureScope gesture(frame);
  UserEvent up = Event("MouseEvent", "mouseup", true, true);
  up.detail = 1;
  FireUserEvent(frame, node, up);
  if (StillThere(frame, document, node)) RunClickActivation(frame, node);
}

void TypeIntoControl(Frame& frame, dom::Node& control, std::string_view value) {
  Frame::UserGestureScope gesture(frame);
  // The value and the control's state are updated before the client and the page hear of the
  // change, so both read the new text.
  control.SetAttribute("value", value);
  FormControlState& state = frame.form_controls().Of(control);
  state.suggested_value.reset();
  state.autofill_state = kNotAutofilledState;
  state.selection.reset();
  if (frame.autofill_client()) frame.autofill_client()->UserChangedValue(control);
  // Not cancelable, because the value has already changed. One event carries the whole
  // replacement: typing "wor" over "he" gives data "wor", not three events.
  UserEvent input = Event("InputEvent", "input", true, false);
  input.input_type = "insertText";
  input.data = std::string(value);
  if (control.IsConnected()) FireUserEvent(frame, control, input);
}

void PressKey(Frame& frame, dom::Node& control, int key_code) {
  Frame::UserGestureScope gesture(frame);
  if (IsTextField(control) && frame.autofill_client()) {
    frame.autofill_client()->TextFieldDidReceiveKeyDown(control, key_code);
  }
}

void OpenDataListChooser(Frame& frame, dom::Node& input) {
  Frame::UserGestureScope gesture(frame);
  // Stays null for anything but a text-field input, a text area included, which also skips the
  // lookup below.
  const std::string* list_id = IsInputElement(input) && IsTextField(input) ? input.GetAttribute("list") : nullptr;
  dom::Node* list = list_id ? input.document().GetElementById(*list_id) : nullptr;
  if (list && list->IsHtmlElement("datalist") && frame.autofill_client()) {
    frame.autofill_client()->OpenTextDataListChooser(input);
  }
}

}  // namespace web
