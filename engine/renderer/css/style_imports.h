#pragma once

// The URLs a style sheet imports: its leading @import rules (after an optional @charset), each as
// `@import "x"` or `@import url(x)` with whatever media or layer follows, in order. Comments between rules are
// skipped; the first other rule ends the imports, as CSS ignores an @import after it.

#include <string>
#include <string_view>
#include <vector>

namespace css {

std::vector<std::string> ImportUrls(std::string_view sheet);

}  // namespace css
