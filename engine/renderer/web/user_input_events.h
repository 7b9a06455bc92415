#pragma once

// What the user's input does in the page's scripts: the events that a press, typing and a key fire at their
// element, in every world of the frame, and the default actions of what was clicked (a check box or a radio
// button changes its state, a submit button has its form hear submit). form_input.h delivers the input and
// calls these.
//
//   if (!FireUserEvent(frame, node, press)) ...focus moves...
//   RunClickActivation(frame, node);   // click, with its default action unless a listener canceled it
//
// Input reaches elements that the deliverer names (the test controls do), or the element the layout finds
// under the mouse (the input road's mouse events).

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
  // Mouse events: where in the viewport, which button changed and which are down, and the modifier keys (the
  // input road's bits: 1 shift, 2 control, 4 alt, 8 meta).
  bool has_position = false;
  double client_x = 0;
  double client_y = 0;
  int button = 0;
  int buttons = 0;
  int modifiers = 0;
  // Pointer events: "mouse" (their pointer is the primary one, id 1).
  std::string pointer_type;
  // False for what a script asked for (element.click()): the event is not the user's.
  bool trusted = true;
};

// A press, release or move of the mouse as the input road gives it: `type` "mousedown", "mouseup" or
// "mousemove"; `button` 0 left, 1 middle, 2 right.
struct MouseInput {
  std::string type;
  double x = 0;
  double y = 0;
  int button = 0;
  int click_count = 0;
  int modifiers = 0;
};

// Fires `event` at `target`, trusted, in each world of the frame that has a context; true when a listener
// canceled it. Nothing once the target left the frame's document (a listener may move or end it).
bool FireUserEvent(Frame& frame, dom::Node& target, const UserEvent& event);

// The click that ends a press on `target`: a check box or radio button takes its new state first and gives it
// back if a listener cancels the click; after an uncanceled click it fires input and change, and a submit
// button fires submit at its form.
// A link clicked follows its href (window_history_members.h's FollowLink); a form whose submit no listener
// canceled is sent by GET as a navigation to its action with its controls' values (a POST form is not sent:
// the navigation road carries no body, and the console says so). `mouse`, when given, is where the click was.
void RunClickActivation(Frame& frame, dom::Node& target, const UserEvent* mouse = nullptr);

// A form sent by a script: with `fire_submit`, as requestSubmit sends it (its controls are checked and the form
// hears submit first; `submitter`, when given, is the button that sent it), else as submit() sends it.
void SubmitFormFromScript(Frame& frame, dom::Node& form, dom::Node* submitter, bool fire_submit);

// Whether a form's controls may be sent: each control that is required but empty hears invalid (cancelable);
// false when one did.
bool CheckFormValidity(Frame& frame, dom::Node& form);
// The same of one control: false, after its invalid event, when it is required but empty.
bool CheckControlValidity(Frame& frame, dom::Node& control);

// The mouse input at `hit` (the element under the point; null: none): the out, leave, over and enter events of
// a pointer that moved onto another element, the input's pointer event and mouse event there, and the click of
// a left press and release, at the nearest element that holds both, with its default action.
void DeliverMouseInput(Frame& frame, dom::Node* hit, const MouseInput& input);

// Whether a check box or radio button is checked (its checked attribute, as the controls' value is theirs).
bool IsCheckable(const dom::Node& node);

}  // namespace web
