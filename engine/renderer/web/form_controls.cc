/*
 * Answers questions about form controls from the DOM's elements and attributes, and keeps engine
 * state for them in a map keyed by node address. Autofill writes to both: the value goes into the
 * attribute, the rest into the map. Data lists are resolved in both directions, from an input to
 * its options and from a node inside a list back to the inputs naming it.
 */
#include "engine/renderer/web/form_controls.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/renderer/dom/document.h"

namespace web {
namespace {

// The fallback serves only a missing attribute; one that is present but empty yields an empty
// string.
std::u16string AttributeOr(const dom::Node& node, std::string_view name, std::u16string fallback) {
  const std::string* value = node.GetAttribute(name);
  return value ? base::UTF8ToUTF16(*value) : fallback;
}

}  // namespace

// Unlike Of, this adds no entry for a control without state. The pointer stays valid while other
// controls are added, as map nodes do not move, but not past Clear.
const FormControlState* FormControlStates::Find(const dom::Node& control) const {
  auto found = states_.find(&control);
  return found == states_.end() ? nullptr : &found->second;
}

bool IsFormControl(const dom::Node& node) {
  return node.IsHtmlElement("input") || node.IsHtmlElement("textarea") || node.IsHtmlElement("select") ||
         node.IsHtmlElement("button");
}

bool IsInputElement(const dom::Node& node) { return node.IsHtmlElement("input"); }

bool IsTextField(const dom::Node& node) {
  if (node.IsHtmlElement("textarea")) return true;
  if (!IsInputElement(node)) return false;
  const std::string* type = node.GetAttribute("type");
  if (!type) return true;
  std::string lower = *type;
  // Lowercasing makes "CheckBox" match "checkbox" below. The unsigned char parameter matters
  // because std::tolower is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Types that take no typed text; any other, the unknown ones included, is a text field.
  static constexpr std::array<std::string_view, 15> kNotTyped = {
      "button", "checkbox", "color", "date",  "datetime-local", "file", "hidden", "image",
      "month",  "radio",    "range", "reset", "submit",         "time", "week"};
  return std::find(kNotTyped.begin(), kNotTyped.end(), lower) == kNotTyped.end();
}

// Presence alone counts, so disabled="false" disables too.
bool IsDisabled(const dom::Node& node) { return node.GetAttribute("disabled") != nullptr; }

void SetAutofilledValue(dom::Node& control, FormControlStates& states, const std::u16string& value) {
  control.SetAttribute("value", base::UTF16ToUTF8(value));
  FormControlState& state = states.Of(control);
  state.suggested_value.reset();
  // An old selection could point past the end of the new value; without one, the caret is at the
  // end. The bounds are left as they were.
  state.selection.reset();
  state.autofill_state = kAutofilledState;
}

bool IsReadOnly(const dom::Node& node) { return node.GetAttribute("readonly") != nullptr; }

std::u16string EditingValue(const dom::Node& control) { return AttributeOr(control, "value", u""); }

std::vector<DataListOption> DataListOptions(const dom::Node& input) {
  std::vector<DataListOption> options;
  const std::string* list_id = input.GetAttribute("list");
  dom::Node* list = list_id ? input.document().GetElementById(*list_id) : nullptr;
  if (!list || !list->IsHtmlElement("datalist")) return options;
  // The walk covers all descendants, so options nested in other elements are found too.
  for (dom::Node* node = list->first_child(); node; node = dom::NextInPreOrder(node, list)) {
    if (!node->IsHtmlElement("option")) continue;
    DataListOption option;
    const std::u16string text = base::UTF8ToUTF16(node->TextContent());
    // For example, an option with value "de" and text "Germany" gives value "de" and label
    // "Germany".
    option.value = AttributeOr(*node, "value", text);
    option.label = AttributeOr(*node, "label", text);
    options.push_back(std::move(option));
  }
  return options;
}

std::vector<dom::Node*> InputsOfDataListHolding(const dom::Node& node) {
  std::vector<dom::Node*> inputs;
  // Most documents have no data list: no walk up a deep tree for them.
  if (!node.document().HasMadeElementNamed("datalist")) return inputs;
  const dom::Node* list = &node;
  while (list && !list->IsHtmlElement("datalist")) list = list->parent();
  const std::string* list_id = list && list->IsConnected() ? list->GetAttribute("id") : nullptr;
  // When several elements share the id, only the one the lookup returns counts, matching how
  // DataListOptions resolves the name.
  if (!list_id || node.document().GetElementById(*list_id) != list) return inputs;
  dom::Node& root = node.document().root();
  for (dom::Node* candidate = root.first_child(); candidate; candidate = dom::NextInPreOrder(candidate, &root)) {
    const std::string* names = IsInputElement(*candidate) ? candidate->GetAttribute("list") : nullptr;
    if (names && *names == *list_id) inputs.push_back(candidate);
  }
  return inputs;
}

}  // namespace web
