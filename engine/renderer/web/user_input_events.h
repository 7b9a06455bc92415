#pragma once

// What the user's input does in the page's scripts: the events that a press, typing and a key fire at their
// element, in every world of the frame, and the default actions of what was clicked (a check box or a radio
// button changes its state, a submit button has its form hear submit). form_input.h delivers the input and
// calls these.
//
//   if (!FireUserEvent(frame, node, press)) ...focus moves...
//   RunClickActivation(frame, node);   // click, with its default action unless a listener canceled it
//
// Input reaches elements that the deliverer names (the test controls do); the element under a point of the
// widget is for the layout's hit test to find once it exists.

#include <string>

#include "engine/renderer/dom/node.h"

namespace web {

class Frame;

struct UserEvent {
  const char* class_name = "Event";
  std::string type;
  bool bubbles = true;
  bool cancelable = true;
  // UIEvent's detail (a click's count), and the key, input data and input type of keys and typing.
  int detail = 0;
  std::string key;
  std::string data;
  std::string input_type;
  // A focus event's other element.
  dom::Node* related_target = nullptr;
};

// Fires `event` at `target`, trusted, in each world of the frame that has a context; true when a listener
// canceled it. Nothing once the target left the frame's document (a listener may move or end it).
bool FireUserEvent(Frame& frame, dom::Node& target, const UserEvent& event);

// The click that ends a press on `target`: a check box or radio button takes its new state first and gives it
// back if a listener cancels the click; after an uncanceled click it fires input and change, and a submit
// button fires submit at its form.
void RunClickActivation(Frame& frame, dom::Node& target);

// Whether a check box or radio button is checked (its checked attribute, as the controls' value is theirs).
bool IsCheckable(const dom::Node& node);

}  // namespace web
