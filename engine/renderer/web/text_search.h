#pragma once

// Text search over a document, as find in page sees it: the text of the body's text nodes outside scripts
// and style sheets, one node at a time.

#include <string_view>

namespace dom {
class Document;
}

namespace web {

// The number of non-overlapping occurrences of `text` (none for an empty text); ASCII letters compare
// without case unless `match_case`.
int CountTextMatches(const dom::Document& document, std::u16string_view text, bool match_case);

}  // namespace web
