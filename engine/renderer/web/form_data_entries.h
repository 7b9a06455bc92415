#pragma once

// The entries a form submits, as HTML's form data set builds them: its named controls in tree order that are
// not disabled — text-like inputs and checked check boxes and radio buttons with their values (a check box
// without one says "on"), the selected options of selects (the first option when none is), text areas with
// their text. Buttons, file inputs and image inputs submit nothing here: no control is the submitter.

#include <string>
#include <utility>
#include <vector>

namespace dom {
class Node;
}

namespace web {

std::vector<std::pair<std::string, std::string>> FormDataEntries(const dom::Node& form);

}  // namespace web
