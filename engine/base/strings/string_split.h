#pragma once

// Splitting text at separator characters.

#include <string>
#include <string_view>
#include <vector>

namespace base {

enum WhitespaceHandling { KEEP_WHITESPACE, TRIM_WHITESPACE };
enum SplitResult { SPLIT_WANT_ALL, SPLIT_WANT_NONEMPTY };

// Splits `input` at every occurrence of any one character of `separators`. Pieces are trimmed (ASCII white
// space for 8-bit text, Unicode white space for 16-bit text) before the empty ones are dropped, so with both
// options "a, ,b" gives {"a", "b"}. With SPLIT_WANT_ALL, n separators always give n + 1 pieces: "" gives {""}.
std::vector<std::string> SplitString(std::string_view input, std::string_view separators, WhitespaceHandling whitespace,
                                     SplitResult result_type);
std::vector<std::u16string> SplitString(std::u16string_view input, std::u16string_view separators,
                                        WhitespaceHandling whitespace, SplitResult result_type);

}  // namespace base
