/*
 * Walks a form's subtree once and collects name and value pairs in tree order. An element must
 * first be enabled and have a non-empty name; its tag then decides how the value is found. A
 * select goes through SelectedValues and can add several pairs under one name, while AttributeOr
 * supplies the fallback for attributes an input lacks.
 */
#include "engine/renderer/web/form_data_entries.h"

#include "engine/base/strings/string_util.h"
#include "engine/renderer/dom/node.h"
#include "engine/renderer/web/form_controls.h"

namespace web {
namespace {

std::string AttributeOr(const dom::Node& node, std::string_view name, std::string_view absent) {
  const std::string* value = node.GetAttribute(name);
  return value ? *value : std::string(absent);
}

// The selected options' values, or the first option's when none is selected.
std::vector<std::string> SelectedValues(const dom::Node& select) {
  std::vector<std::string> values;
  std::string first;
  bool has_first = false;
  for (const dom::Node* node = select.first_child(); node; node = dom::NextInPreOrder(node, &select)) {
    if (!node->IsHtmlElement("option")) continue;
    const std::string value = node->GetAttribute("value") ? *node->GetAttribute("value") : node->TextContent();
    // A flag rather than a test of first.empty(), since an option whose value is empty still
    // counts as the first.
    if (!has_first) {
      first = value;
      has_first = true;
    }
    if (node->GetAttribute("selected") && !node->GetAttribute("disabled")) values.push_back(value);
  }
  // The fallback is for single selects; a multiple select with nothing selected adds no entry.
  if (values.empty() && has_first && !select.GetAttribute("multiple")) values.push_back(first);
  return values;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> FormDataEntries(const dom::Node& form) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const dom::Node* node = form.first_child(); node; node = dom::NextInPreOrder(node, &form)) {
    if (!node->IsElement() || IsDisabled(*node)) continue;
    const std::string* name = node->GetAttribute("name");
    if (!name || name->empty()) continue;
    if (node->IsHtmlElement("input")) {
      // Lowercased so that CHECKBOX matches below; a type not listed there is handled like text.
      const std::string type = base::ToLowerASCII(AttributeOr(*node, "type", "text"));
      if (type == "submit" || type == "button" || type == "reset" || type == "image" || type == "file") continue;
      if (type == "checkbox" || type == "radio") {
        if (node->GetAttribute("checked")) entries.emplace_back(*name, AttributeOr(*node, "value", "on"));
        continue;
      }
      entries.emplace_back(*name, AttributeOr(*node, "value", ""));
    } else if (node->IsHtmlElement("select")) {
      for (std::string& value : SelectedValues(*node)) entries.emplace_back(*name, std::move(value));
    } else if (node->IsHtmlElement("textarea")) {
      // TypeIntoControl writes the value attribute, so typed text takes precedence over the
      // element's own content.
      entries.emplace_back(*name, node->GetAttribute("value") ? *node->GetAttribute("value") : node->TextContent());
    }
  }
  return entries;
}

}  // namespace web
