#pragma once

// What the user does to a frame's document, delivered as the engine delivers it: to the autofill client and the
// frame's observers, while the frame processes a user gesture. There is no input pipeline; test controls call
// these.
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
// autofill client hears it), then the observers hear the focused element changed. Either way the observers
// then hear that the focus change completed.
void FocusElement(Frame& frame, dom::Node* element);
// A pointer press on `node` (the autofill client hears it), then the focus moves to the node when it is a form
// control, else to nothing.
void ClickNode(Frame& frame, dom::Node& node);
// The user replaces the value of a control with `value`: the caret ends up at its end, a suggestion and an
// autofill state go, and the autofill client hears of the change.
void TypeIntoControl(Frame& frame, dom::Node& control, std::string_view value);
// A key (Windows virtual-key code) goes down in a text field; nothing for other elements.
void PressKey(Frame& frame, dom::Node& control, int key_code);
// The user opens the data-list chooser of a text field whose list names a data list of the document; nothing for
// other elements.
void OpenDataListChooser(Frame& frame, dom::Node& input);

}  // namespace web
