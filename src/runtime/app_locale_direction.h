#pragma once

#include <string_view>

namespace runtime {

// Whether the application's locale (the browser-process object's application locale, "ar", "he-IL", ...)
// is written right to left.
bool IsAppLocaleRightToLeft(std::string_view locale);

}  // namespace runtime
