/*
 * Turns mouse input into DOM events for a frame's script worlds and then runs what a click does by
 * default. DeliverMouseInput settles the hover, fires the pointer and the mouse event and, on a
 * release of button 0, calls RunClickActivation, which toggles check boxes and radio buttons,
 * follows links or submits forms. FireUserEvent carries these events to the worlds and tells
 * whether a listener canceled. Listeners can remove nodes or commit another document, so later
 * steps check the document again before going on. The frame keeps the hovered and the pressed
 * element between inputs.
 */
#include "engine/renderer/web/user_input_events.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/event_target.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/node_collections.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/window_history_members.h"

namespace web {
namespace {

// Gives an empty string for a missing attribute, so callers treat missing and empty alike. Only
// ASCII letters are lowered, by setting bit 0x20: 'R' (0x52) becomes 'r' (0x72).
std::string TypeOf(const dom::Node& input) {
  const std::string* type = input.GetAttribute("type");
  std::string lower = type ? *type : "";
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  return lower;
}

// The checked state lives in the attribute itself, so a click that toggles a control changes what
// `checked` reads in the tree.
bool IsChecked(const dom::Node& node) { return node.GetAttribute("checked") != nullptr; }

void SetChecked(dom::Node& node, bool checked) {
  if (checked) {
    node.SetAttribute("checked", "");
  } else {
    node.RemoveAttribute("checked");
  }
}

// Ownership goes by ancestry alone: the nearest form above the node, or null when there is none.
dom::Node* FormOf(const dom::Node& node) {
  for (dom::Node* n = node.parent(); n; n = n->parent()) {
    if (n->IsHtmlElement("form")) return n;
  }
  return nullptr;
}

bool IsSubmitButton(const dom::Node& node) {
  if (node.IsHtmlElement("button")) {
    const std::string type = TypeOf(node);
    // A button element without a type submits, whereas an input has to name submit or image.
    return type.empty() || type == "submit";
  }
  return node.IsHtmlElement("input") && (TypeOf(node) == "submit" || TypeOf(node) == "image");
}

// The element whose default action a click on `target` runs: the target or its nearest ancestor that has one.
dom::Node* ActivationTarget(dom::Node& target) {
  // The nearest match wins, so a check box inside a link is toggled and the link is not followed.
  // The walk ends at the first node that is not an element.
  for (dom::Node* n = &target; n && n->IsElement(); n = n->parent()) {
    if (IsCheckable(*n) || IsSubmitButton(*n) || (n->IsHtmlElement("a") && n->GetAttribute("href"))) return n;
  }
  return nullptr;
}

// application/x-www-form-urlencoded: the unreserved bytes as they are, spaces as '+', the rest escaped.
std::string FormEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // The byte must be unsigned, or one above 0x7F would give a negative index into kHex. Each byte
  // is escaped by itself, so a two-byte UTF-8 character such as C3 A9 becomes "%C3%A9".
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      encoded += static_cast<char>(c);
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// The name-value pairs a form sends, in tree order: its enabled named controls, check boxes and radio buttons
// only when checked, of the buttons only the one that submitted it.
std::vector<std::pair<std::string, std::string>> FormEntries(const dom::Node& form, const dom::Node& submitter) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const dom::Node* n = dom::NextInPreOrder(&form, &form); n; n = dom::NextInPreOrder(n, &form)) {
    const std::string* name = n->IsElement() ? n->GetAttribute("name") : nullptr;
    if (!name || name->empty() || n->GetAttribute("disabled")) continue;
    const std::string* value = n->GetAttribute("value");
    if (n->IsHtmlElement("input")) {
      const std::string type = TypeOf(*n);
      if (type == "checkbox" || type == "radio") {
        if (IsChecked(*n)) entries.emplace_back(*name, value ? *value : "on");
      } else if (IsSubmitButton(*n) || type == "button" || type == "reset") {
        // The submitter is matched by identity. When no button submitted the form, callers pass
        // the form itself, which equals none of its controls, so no button's pair is sent.
        if (n == &submitter) entries.emplace_back(*name, value ? *value : "");
      } else if (type != "file") {
        entries.emplace_back(*name, value ? *value : "");
      }
    } else if (n->IsHtmlElement("button")) {
      if (n == &submitter) entries.emplace_back(*name, value ? *value : "");
    } else if (n->IsHtmlElement("textarea")) {
      // A `value` attribute takes precedence over the element's text, even when it is empty.
      entries.emplace_back(*name, value ? *value : n->TextContent());
    } else if (n->IsHtmlElement("select")) {
      const dom::Node* chosen = nullptr;
      for (const dom::Node* o = dom::NextInPreOrder(n, n); o; o = dom::NextInPreOrder(o, n)) {
        if (!o->IsHtmlElement("option")) continue;
        // The first option is the fallback until one marked `selected` is met, which ends the
        // search. With options a, b (selected) and c (selected), b is sent; a select without
        // options sends nothing.
        if (!chosen || o->GetAttribute("selected")) chosen = o;
        if (o->GetAttribute("selected")) break;
      }
      if (chosen) {
        const std::string* option_value = chosen->GetAttribute("value");
        entries.emplace_back(*name, option_value ? *option_value : chosen->TextContent());
      }
    }
  }
  return entries;
}

void SubmitForm(Frame& frame, const dom::Node& form, const dom::Node& submitter) {
  const std::string* method = form.GetAttribute("method");
  std::string lower_method = method ? *method : "get";
  for (char& c : lower_method) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  if (lower_method == "post") {
    if (frame.client()) {
      frame.client()->DidAddConsoleMessage(frame, ConsoleLevel::kWarning,
                                           "A form is not sent by POST: the navigation road carries no body.", 0,
                                           frame.url().spec());
    }
    return;
  }
  const std::string* action = form.GetAttribute("action");
  const net::Url resolved = action && !action->empty() ? frame.url().Resolve(*action) : frame.url();
  if (!resolved.is_valid()) return;
  std::string url = resolved.spec();
  // Drops the action's own query and fragment, as the form's query replaces them: "/find?a=1#top"
  // becomes "/find". `find` gives npos, the largest value, for a missing character, so with
  // neither present the whole string stays.
  url = url.substr(0, std::min(url.find('#'), url.find('?')));
  // Pairs are joined by '&' with none in front of the first: (q, "a b") and (n, "1") give
  // "q=a+b&n=1". Without entries the URL still ends in '?'.
  std::string query;
  for (const auto& [name, value] : FormEntries(form, submitter))
    query += (query.empty() ? "" : "&") + FormEncode(name) + "=" + FormEncode(value);
  FollowLink(frame, url + "?" + query);
}

// The checked radio button of `radio`'s group other than itself: same name, same form.
dom::Node* CheckedRadioBeside(dom::Node& radio) {
  const std::string* name = radio.GetAttribute("name");
  // A radio button without a name belongs to no group.
  if (!name || name->empty()) return nullptr;
  dom::Node* form = FormOf(radio);
  // A button outside a form is grouped over the whole document; the FormOf comparison below then
  // keeps out same-named buttons that sit in a form, since their form is not null.
  dom::Node* root = form ? form : &radio.document().root();
  for (dom::Node* n = root; n; n = dom::NextInPreOrder(n, root)) {
    if (n == &radio || !n->IsHtmlElement("input") || TypeOf(*n) != "radio" || !IsChecked(*n)) continue;
    const std::string* other = n->GetAttribute("name");
    if (other && *other == *name && FormOf(*n) == form) return n;
  }
  return nullptr;
}

// A required control without a value (a check box or radio button: unchecked, its whole group for a radio).
bool IsValueMissing(const dom::Node& control) {
  // Controls the user cannot fill in are exempt, whatever `required` says.
  if (!control.GetAttribute("required") || IsDisabled(control) || control.GetAttribute("readonly")) return false;
  if (control.IsHtmlElement("input")) {
    const std::string type = TypeOf(control);
    if (type == "checkbox") return !IsChecked(control);
    // The cast only serves CheckedRadioBeside's signature; neither function changes the node. One
    // checked button satisfies `required` for the whole group.
    if (type == "radio") return !IsChecked(control) && !CheckedRadioBeside(const_cast<dom::Node&>(control));
    // These types offer the user no value to fill in, so `required` has no effect on them.
    if (type == "submit" || type == "reset" || type == "button" || type == "image" || type == "hidden") return false;
    const std::string* value = control.GetAttribute("value");
    return !value || value->empty();
  }
  if (control.IsHtmlElement("textarea")) {
    const std::string* value = control.GetAttribute("value");
    return value ? value->empty() : control.TextContent().empty();
  }
  if (control.IsHtmlElement("select")) {
    for (const dom::Node* o = dom::NextInPreOrder(&control, &control); o; o = dom::NextInPreOrder(o, &control)) {
      if (!o->IsHtmlElement("option") || !o->GetAttribute("selected")) continue;
      const std::string* value = o->GetAttribute("value");
      return value ? value->empty() : o->TextContent().empty();
    }
  }
  return false;
}

// A form sent by its submit button or requestSubmit: unless it or the button says novalidate its controls must
// be valid; then the form hears submit and goes unless a listener canceled.
void RequestSubmit(Frame& frame, dom::Node& form, dom::Node* submitter) {
  const bool validate = !form.GetAttribute("novalidate") && !(submitter && submitter->GetAttribute("formnovalidate"));
  if (validate && !CheckFormValidity(frame, form)) return;
  // A form handed in by script may be out of the tree or of another document; such a form neither
  // hears `submit` nor is sent.
  if (&form.document() != &frame.document() || !form.IsConnected()) return;
  UserEvent submit;
  submit.type = "submit";
  if (FireUserEvent(frame, form, submit)) return;
  // The submit listeners have run by now and may have removed the form or replaced the document,
  // so the test is repeated before sending.
  if (&form.document() == &frame.document() && form.IsConnected())
    SubmitForm(frame, form, submitter ? *submitter : form);
}

}  // namespace

bool IsCheckable(const dom::Node& node) {
  return node.IsHtmlElement("input") && (TypeOf(node) == "checkbox" || TypeOf(node) == "radio") && !IsDisabled(node);
}

// Fires the event once per script world, each time as a new object made with that world's own
// event class, and returns true if a listener in at least one world canceled it. A world without a
// context or without the class is skipped, and the others still get the event.
bool FireUserEvent(Frame& frame, dom::Node& target, const UserEvent& event) {
  v8::Isolate* isolate = frame.script_contexts().isolate();
  dom::Document* document = &frame.document();
  bool canceled = false;
  for (int world : frame.script_contexts().WorldIds()) {
    // A listener of an earlier world may have moved the target out or committed another document.
    if (&frame.document() != document || !target.IsConnected()) break;
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = frame.script_contexts().ExistingContext(world);
    if (context.IsEmpty()) continue;
    v8::Context::Scope context_scope(context);
    // Microtasks queued by this world's listeners run when this scope closes, if it is the
    // outermost one. Their changes to the tree are thus seen by the check at the start of the next
    // world's turn.
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    // Holds exceptions thrown by a page's event class or its getter, so that one world's failure
    // does not stop the loop.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> global = context->Global();
    v8::Local<v8::Value> event_class;
    if (!global->Get(context, ScriptText(isolate, event.class_name)).ToLocal(&event_class) ||
        !event_class->IsFunction()) {
      continue;
    }
    v8::Local<v8::Object> init = v8::Object::New(isolate);
    auto set = [&](const char* name, v8::Local<v8::Value> value) {
      init->Set(context, ScriptText(isolate, name), value).Check();
    };
    set("bubbles", v8::Boolean::New(isolate, event.bubbles));
    set("cancelable", v8::Boolean::New(isolate, event.cancelable));
    set("view", global);
    set("detail", v8::Integer::New(isolate, event.detail));
    // The optional members are set only when the event carries them, which leaves the event
    // class's own defaults in place otherwise.
    if (!event.key.empty()) set("key", ScriptText(isolate, event.key));
    if (!event.input_type.empty()) {
      set("inputType", ScriptText(isolate, event.input_type));
      set("data", ScriptText(isolate, event.data));
    }
    // Wrappers are asked for by world, here and for the target below, because a node's script
    // object differs from world to world.
    if (event.related_target) set("relatedTarget", WrapperOrNull(frame, world, event.related_target));
    if (!event.pointer_type.empty()) {
      set("pointerType", ScriptText(isolate, event.pointer_type));
      set("pointerId", v8::Integer::New(isolate, 1));
      set("isPrimary", v8::True(isolate));
    }
    // `modifiers` is a bit set with 1 for shift, 2 for ctrl, 4 for alt and 8 for meta, so 5 means
    // shift with alt. The screen coordinates carry the same numbers as the client ones.
    if (event.has_position) {
      for (const char* name : {"clientX", "screenX"}) set(name, v8::Number::New(isolate, event.client_x));
      for (const char* name : {"clientY", "screenY"}) set(name, v8::Number::New(isolate, event.client_y));
      set("button", v8::Integer::New(isolate, event.button));
      set("buttons", v8::Integer::New(isolate, event.buttons));
      set("shiftKey", v8::Boolean::New(isolate, event.modifiers & 1));
      set("ctrlKey", v8::Boolean::New(isolate, event.modifiers & 2));
      set("altKey", v8::Boolean::New(isolate, event.modifiers & 4));
      set("metaKey", v8::Boolean::New(isolate, event.modifiers & 8));
    }
    v8::Local<v8::Value> args[] = {ScriptText(isolate, event.type), init};
    v8::Local<v8::Object> made;
    if (!event_class.As<v8::Function>()->NewInstance(context, 2, args).ToLocal(&made)) continue;
    if (DispatchEngineEvent(context, WrapperOrNull(frame, world, &target), made, event.trusted)) canceled = true;
  }
  return canceled;
}

// Works in three steps: change a check box or radio button, fire the click at `target`, then undo
// the change if a listener canceled or else finish the default action. The activator may be an
// ancestor of `target`. With `mouse` null the click starts from a default UserEvent and carries no
// position from an input.
void RunClickActivation(Frame& frame, dom::Node& target, const UserEvent* mouse) {
  dom::Node* activator = ActivationTarget(target);
  const bool checkable = activator && IsCheckable(*activator);
  // Taken before the state is changed, since both the undo and the test for a real change below
  // need the old value.
  const bool was_checked = checkable && IsChecked(*activator);
  dom::Node* previous_radio = nullptr;
  // A check box or radio button shows its new state to the click's listeners already.
  if (checkable && TypeOf(*activator) == "checkbox") {
    SetChecked(*activator, !was_checked);
  } else if (checkable) {
    // The group's other checked button is remembered for the undo. If A is checked and B is
    // clicked, A goes off and B on; a canceled click puts B back to off and A to on.
    previous_radio = CheckedRadioBeside(*activator);
    if (previous_radio) SetChecked(*previous_radio, false);
    SetChecked(*activator, true);
  }
  UserEvent click = mouse ? *mouse : UserEvent();
  // A click is a pointer event, as the mouse's pointer gives it.
  click.class_name = "PointerEvent";
  click.type = "click";
  click.pointer_type = "mouse";
  click.detail = click.trusted ? 1 : 0;
  click.bubbles = click.cancelable = true;
  click.buttons = 0;
  const bool canceled = FireUserEvent(frame, target, click);
  // Without an activator the click has no default action. A listener may also have committed
  // another document, to which the activator does not belong.
  if (!activator || &activator->document() != &frame.document()) return;
  if (checkable) {
    if (canceled) {
      SetChecked(*activator, was_checked);
      if (previous_radio) SetChecked(*previous_radio, true);
      return;
    }
    // No `input` or `change` follows when the state ends as it began, as for a click on a radio
    // button that was already checked.
    if (IsChecked(*activator) == was_checked) return;
    // The new state is already in the tree when these fire, `input` before `change`, and neither
    // can be canceled.
    for (const char* type : {"input", "change"}) {
      UserEvent changed;
      changed.type = type;
      changed.cancelable = false;
      FireUserEvent(frame, *activator, changed);
    }
    return;
  }
  if (canceled) return;
  if (activator->IsHtmlElement("a")) return FollowLink(frame, *activator->GetAttribute("href"));
  if (IsSubmitButton(*activator)) {
    // A submit button outside a form does nothing.
    if (dom::Node* form = FormOf(*activator)) RequestSubmit(frame, *form, activator);
  }
}

// With `fire_submit` the form takes the same path as a clicked submit button, including validation
// and the `submit` event. Without it the form is sent at once, with neither, provided it is
// connected.
void SubmitFormFromScript(Frame& frame, dom::Node& form, dom::Node* submitter, bool fire_submit) {
  if (fire_submit) return RequestSubmit(frame, form, submitter);
  if (form.IsConnected()) SubmitForm(frame, form, submitter ? *submitter : form);
}

bool CheckFormValidity(Frame& frame, dom::Node& form) {
  bool valid = true;
  for (dom::Node* control : FormControlsOf(form)) {
    // The loop does not stop at the first failure, so each control with a missing value hears its
    // own `invalid` event: two such controls out of three give two events and one false.
    if (!CheckControlValidity(frame, *control)) valid = false;
  }
  return valid;
}

bool CheckControlValidity(Frame& frame, dom::Node& control) {
  if (!IsValueMissing(control)) return true;
  UserEvent invalid;
  invalid.type = "invalid";
  invalid.bubbles = false;
  // Canceling `invalid` does not make the control valid, so the result of the call is ignored.
  FireUserEvent(frame, control, invalid);
  return false;
}

namespace {

// The pointer event that goes before `mouse` ("mousedown" -> "pointerdown" ...); its button
// is -1 where no button changed, as the pointer's is.
UserEvent PointerEventBefore(const UserEvent& mouse) {
  UserEvent pointer = mouse;
  pointer.class_name = "PointerEvent";
  // Cuts off the five letters of "mouse", so "mouseenter" gives "pointerenter". The type must
  // begin with that word; one shorter than five characters would make `substr` throw.
  pointer.type = "pointer" + mouse.type.substr(5);
  pointer.pointer_type = "mouse";
  pointer.detail = 0;
  if (mouse.type != "mousedown" && mouse.type != "mouseup") pointer.button = -1;
  return pointer;
}

// The pointer moved from the element it was over to `hit`: out (which bubbles) at the one it left and leave at
// each element it left, innermost first; then over at `hit` and enter at each element it entered, outermost
// first. The pointer's events of each part go before the mouse's.
void MoveHover(Frame& frame, dom::Node* hit, const UserEvent& move) {
  dom::Node* previous = frame.hovered_element();
  // An element that has left the tree or belongs to an earlier document counts as none, so it gets
  // no out or leave events.
  if (previous && (&previous->document() != &frame.document() || !previous->IsConnected())) previous = nullptr;
  if (previous == hit) return;
  // Stored before the first event, so a listener that causes another move is compared with the new
  // element.
  frame.set_hovered_element(hit);
  // Finds the nearest ancestor that holds both elements; it and those above it were neither left
  // nor entered. Moving from a span in block A to its sibling block B leaves the span and A and
  // enters only B. With no hit there is no common ancestor, so the whole chain is left.
  dom::Node* common = hit ? previous : nullptr;
  while (common && !common->IsInclusiveAncestorOf(*hit)) common = common->parent();
  std::vector<dom::Node*> left;
  for (dom::Node* n = previous; n && n != common && n->IsElement(); n = n->parent()) left.push_back(n);
  std::vector<dom::Node*> entered;
  for (dom::Node* n = hit; n && n != common && n->IsElement(); n = n->parent()) entered.insert(entered.begin(), n);
  const dom::Document* document = &frame.document();
  auto fire = [&](dom::Node& target, const char* type, bool pointer, dom::Node* related) {
    // Tested for each event, because the lists were made beforehand and an earlier listener may
    // have removed a later target.
    if (&frame.document() != document || !target.IsConnected()) return;
    UserEvent mouse = move;
    mouse.type = type;
    // Only the out and over events bubble and can be canceled. Enter and leave are fired at each
    // element separately, so bubbling would tell ancestors twice.
    mouse.bubbles = mouse.cancelable = mouse.type == "mouseout" || mouse.type == "mouseover";
    mouse.related_target = related;
    FireUserEvent(frame, target, pointer ? PointerEventBefore(mouse) : mouse);
  };
  for (bool pointer : {true, false}) {
    if (previous) fire(*previous, "mouseout", pointer, hit);
    for (dom::Node* n : left) fire(*n, "mouseleave", pointer, hit);
  }
  for (bool pointer : {true, false}) {
    if (hit) fire(*hit, "mouseover", pointer, previous);
    for (dom::Node* n : entered) fire(*n, "mouseenter", pointer, previous);
  }
}

}  // namespace

// `hit` is the element under the pointer, or null when there is none, in which case only the hover
// is updated. The order is fixed: hover events, pointer event, mouse event, then perhaps the
// click.
void DeliverMouseInput(Frame& frame, dom::Node* hit, const MouseInput& input) {
  // The `buttons` mask is numbered differently from `button`: the middle button is 1 but has bit
  // 4, the right one is 2 with bit 2, and the left one is 0 with bit 1.
  const int button_bit = input.button == 1 ? 4 : input.button == 2 ? 2 : 1;
  UserEvent event;
  event.class_name = "MouseEvent";
  event.type = input.type;
  // A press or release counts as at least one click, even if the input gives 0, while a move
  // carries 0.
  event.detail = input.type == "mousemove" ? 0 : std::max(input.click_count, 1);
  event.has_position = true;
  event.client_x = input.x;
  event.client_y = input.y;
  event.button = input.type == "mousemove" ? 0 : input.button;
  event.buttons = input.type == "mousedown" ? button_bit : 0;
  event.modifiers = input.modifiers;
  // Remembered before listeners run, for the later release to compare with. A press on nothing
  // stores null and so forgets an earlier one.
  if (input.type == "mousedown") frame.set_pressed_element(hit);
  dom::Document* document = &frame.document();
  MoveHover(frame, hit, event);
  if (!hit || &frame.document() != document || !hit->IsConnected()) return;
  FireUserEvent(frame, *hit, PointerEventBefore(event));
  if (&frame.document() != document || !hit->IsConnected()) return;
  FireUserEvent(frame, *hit, event);
  if (input.type != "mouseup" || input.button != 0) return;
  dom::Node* pressed = frame.pressed_element();
  // Cleared before the click is fired, so that one press leads to at most one click.
  frame.set_pressed_element(nullptr);
  // A listener may have moved the elements out, or committed another document.
  if (!pressed || &frame.document() != document || !pressed->IsConnected() || !hit->IsConnected()) return;
  // The click goes to the nearest element holding both the press and the release: pressing on an
  // icon and releasing on the label beside it clicks the button around them. If only the document
  // holds both, there is no click.
  dom::Node* common = pressed;
  while (common && !common->IsInclusiveAncestorOf(*hit)) common = common->parent();
  if (common && common->IsElement()) RunClickActivation(frame, *common, &event);
}

}  // namespace web
