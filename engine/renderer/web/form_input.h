#pragma once

// What the user does to a frame's document, delivered as the engine delivers it: to the autofill client, the
// frame's observers and the page's listeners (user_input_events.h: mousedown, focus and blur, mouseup, click
// with its default action, input), while the frame processes a user gesture. The test controls call these;
// the widget's pointer input reaches the renderer once the layout can find the element under a point.
//
//   web::ClickNode(frame, *input);                // press, focus, focus change completed
//   web::TypeIntoControl(frame, *input, "wor");   // the value replaced, the caret at its end
//   web::PressKey(frame, *input, 40);             // the down arrow
//   web::OpenDataListChooser(frame, *input);      // the indicator beside an input with a list

#include <string_view>

#include "engine/renderer/dom/node.h"

namespace web {

class Frame;

// Moves the focus to `element` (null: to nothing). When it moves: a text field that had it ends editing (the
// autofill client hears it), the observers hear the focused element changed, the element that had it hears
// blur and the new one focus. Either way the observers then hear that the focus change completed.
void FocusElement(Frame& frame, dom::Node* element);
// A pointer press on `node` (the autofill client hears it, the page mousedown), then, unless a listener
// canceled the press, the focus moves to the node when it is a form control, else to nothing; then mouseup
// and the click with its default action.
void ClickNode(Frame& frame, dom::Node& node);
// The user replaces the value of a control with `value`: the caret ends up at its end, a suggestion and an
// autofill state go, the autofill client hears of the change and the page an input event.
void TypeIntoControl(Frame& frame, dom::Node& control, std::string_view value);
// A key (Windows virtual-key code) goes down in a text field; nothing for other elements.
void PressKey(Frame& frame, dom::Node& control, int key_code);
// The user opens the data-list chooser of a text field whose list names a data list of the document; nothing for
// other elements.
void OpenDataListChooser(Frame& frame, dom::Node& input);

}  // namespace web
