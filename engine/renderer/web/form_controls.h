#pragma once

// The form controls of a frame's document as the engine knows them: which elements are controls and text
// fields, their value, their data-list options, and the state the engine keeps beside the document (suggested
// value, autofill state, selection, bounds), with the autofill client that hears what the user does to them.
//
//   if (web::IsTextField(*input) && !web::IsDisabled(*input)) values = web::DataListOptions(*input);
//   frame.form_controls().Of(*input).autofill_state == web::kAutofilledState
//
// A control's value is its "value" attribute (a text area's too): the stand-in keeps no separate dirty value.
// There is no layout: a control's bounds are what a test gave it, zero by default, already in the window's
// coordinates.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/renderer/dom/node.h"

namespace web {

// The engine's autofill states of a control.
inline constexpr int kNotAutofilledState = 0;
inline constexpr int kAutofilledState = 2;

// What the engine tells a frame's autofill client about the frame's form controls, each notice about an element
// of the frame's current document.
class AutofillClient {
 public:
  virtual ~AutofillClient() = default;
  // A text field lost the focus.
  virtual void TextFieldDidEndEditing(dom::Node& input) {}
  // The user changed the value of a control (typing into it).
  virtual void UserChangedValue(dom::Node& control) {}
  // A key went down in a text field; `key_code` is the Windows virtual-key code.
  virtual void TextFieldDidReceiveKeyDown(dom::Node& input, int key_code) {}
  // A pointer press landed in `node`, before the focus moved.
  virtual void DidReceivePointerDownInNode(dom::Node& node) {}
  // The user opened the data-list chooser of a text field that names a data list (the indicator beside it).
  virtual void OpenTextDataListChooser(dom::Node& input) {}
  // A script added, removed or changed an option of the data list that `input` names.
  virtual void DataListOptionsChanged(dom::Node& input) {}
};

struct ElementBounds {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct FormControlState {
  // Shown in place of the value (a preview) until accepted or cleared.
  std::optional<std::u16string> suggested_value;
  int autofill_state = kNotAutofilledState;
  // (start, end) in UTF-16 units of the value; absent: the caret at the end.
  std::optional<std::pair<size_t, size_t>> selection;
  ElementBounds bounds;
};

// The state of a frame's controls, for the document that is current; a new document starts without any.
class FormControlStates {
 public:
  FormControlState& Of(const dom::Node& control) { return states_[&control]; }
  const FormControlState* Find(const dom::Node& control) const;
  void Clear() { states_.clear(); }

 private:
  std::map<const dom::Node*, FormControlState> states_;
};

// input, textarea, select and button elements.
bool IsFormControl(const dom::Node& node);
bool IsInputElement(const dom::Node& node);
// A text area, or an input whose type takes typed text (text, search, email, url, tel, password; absent or
// unknown types are text, and so is number).
bool IsTextField(const dom::Node& node);
bool IsDisabled(const dom::Node& node);
// The engine's autofill: `value` becomes the control's value, with the autofilled state and the caret at the
// end; a suggestion it previewed goes.
void SetAutofilledValue(dom::Node& control, FormControlStates& states, const std::u16string& value);
bool IsReadOnly(const dom::Node& node);
std::u16string EditingValue(const dom::Node& control);

struct DataListOption {
  std::u16string value;
  std::u16string label;
};
// The options of the data list an input names by its "list" attribute, in document order: each option's value
// and label, each its text when the option has no such attribute. None without such a list.
std::vector<DataListOption> DataListOptions(const dom::Node& input);
// The connected inputs of `node`'s document whose data list is `node` or holds it, in document order; none when
// no such list holds the node.
std::vector<dom::Node*> InputsOfDataListHolding(const dom::Node& node);

}  // namespace web
