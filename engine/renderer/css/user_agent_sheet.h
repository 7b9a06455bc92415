#pragma once

// The user-agent style sheet: how HTML's elements render when the page says nothing (the rendering section of
// HTML, kept to the properties the cascade computes).

#include <string_view>

namespace css {

std::string_view UserAgentStyleSheetText();

}  // namespace css
