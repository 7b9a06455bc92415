/*
 * Works in two stages: ParsePageRanges turns text into ranges counted from 1, and SelectPages
 * checks ranges against the page count and expands them into indexes counted from 0. Ranges from
 * print settings enter at the second stage. Collecting the indexes in a set sorts them and drops
 * repeats, so "2-3, 1, 3" in a five-page document gives 0, 1, 2.
 */
#include "engine/printing/page_ranges.h"

#include <set>
#include <string>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"

namespace printing {

namespace {

// A page number of the text: digits only, at least 1.
bool ParsePage(std::string_view text, int* page) {
  if (text.empty()) return false;
  // Refuses signs and inner spaces, such as "+3" or "1 2", before the conversion sees them.
  for (char c : text) {
    if (!base::IsAsciiDigit(c)) return false;
  }
  return base::StringToInt(text, page) && *page >= 1;
}

}  // namespace

base::Expected<std::vector<int>, PrintResult> ParsePageRanges(std::string_view text, int page_count) {
  std::vector<PageRange> ranges;
  if (!base::TrimWhitespaceASCII(text, base::TRIM_ALL).empty()) {
    // Empty items are kept so that they fail in ParsePage: "1,,3" is an error, not pages 1 and 3.
    for (const std::string& item : base::SplitString(text, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_ALL)) {
      const size_t dash = item.find('-');
      PageRange range;
      if (dash == std::string::npos) {
        if (!ParsePage(item, &range.from)) return base::Unexpected(PrintResult::kInvalidPageRange);
        range.to = range.from;
      } else {
        const std::string_view from = base::TrimWhitespaceASCII(std::string_view(item).substr(0, dash), base::TRIM_ALL);
        const std::string_view to = base::TrimWhitespaceASCII(std::string_view(item).substr(dash + 1), base::TRIM_ALL);
        // A dash needs a number on at least one side. A missing start stays 1 and a missing end
        // becomes the last page: of ten pages, "4-" is 4 to 10 and "-2" is 1 to 2.
        if (from.empty() && to.empty()) return base::Unexpected(PrintResult::kInvalidPageRange);
        if (!from.empty() && !ParsePage(from, &range.from)) return base::Unexpected(PrintResult::kInvalidPageRange);
        range.to = page_count;
        if (!to.empty() && !ParsePage(to, &range.to)) return base::Unexpected(PrintResult::kInvalidPageRange);
        if (range.to < range.from) return base::Unexpected(PrintResult::kInvalidPageRange);
      }
      ranges.push_back(range);
    }
  }
  return SelectPages(ranges, page_count);
}

base::Expected<std::vector<int>, PrintResult> SelectPages(const std::vector<PageRange>& ranges, int page_count) {
  std::set<int> pages;
  if (ranges.empty()) {
    for (int page = 0; page < page_count; ++page) pages.insert(page);
  }
  for (const PageRange& range : ranges) {
    // Checked again for callers that pass ranges which did not come from the parser.
    if (range.from < 1 || range.to < range.from) return base::Unexpected(PrintResult::kInvalidPageRange);
    if (range.from > page_count) return base::Unexpected(PrintResult::kPageRangeBeyondCount);
    // Stops at the last page and shifts to indexes: 8 to 20 of ten pages gives 7, 8, 9.
    for (int page = range.from; page <= range.to && page <= page_count; ++page) pages.insert(page - 1);
  }
  return std::vector<int>(pages.begin(), pages.end());
}

}  // namespace printing
