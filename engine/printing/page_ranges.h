#pragma once

// Which pages of a document a job prints: from a text ("1-3, 5", "4-", "-2"; pages counted from 1) or from a
// list of ranges. The answer is the pages counted from 0, ascending, each once; all of them for an empty text
// or list.

#include <string_view>
#include <vector>

#include "engine/base/types/expected.h"
#include "engine/printing/print_result.h"

namespace printing {

struct PageRange {
  // Counted from 1; `to` at least `from`.
  int from = 1;
  int to = 1;
};

// kInvalidPageRange for a text that does not parse, kPageRangeBeyondCount for a range that starts after the
// last page (a range that only ends after it is cut there).
base::Expected<std::vector<int>, PrintResult> ParsePageRanges(std::string_view text, int page_count);
base::Expected<std::vector<int>, PrintResult> SelectPages(const std::vector<PageRange>& ranges, int page_count);

}  // namespace printing
