/*
 * Checks how a choice of pages, given as text or as a list of ranges, becomes page indexes. Input
 * counts from 1 and results from 0, in ascending order without duplicates; an empty choice means
 * all pages.
 */
#include "engine/printing/page_ranges.h"

#include <gtest/gtest.h>

namespace printing {
namespace {

// All rows use a five-page document. "5, 1-3, 2" gives 0, 1, 2, 4, with page 2 taken once. A range
// may end past the last page and is cut, so "2-9" gives 1 to 4, but one that starts past it, like
// "6", fails.
TEST(PageRangesTest, TextGivesTheAscendingPagesOrTheReason) {
  struct Case {
    const char* text;
    std::vector<int> pages;
    PrintResult failure;
  };
  const Case cases[] = {
      {"", {0, 1, 2, 3, 4}, PrintResult::kSuccess},
      {" 2 ", {1}, PrintResult::kSuccess},
      {"5, 1-3, 2", {0, 1, 2, 4}, PrintResult::kSuccess},
      {"4-", {3, 4}, PrintResult::kSuccess},
      {"-2", {0, 1}, PrintResult::kSuccess},
      {"2-9", {1, 2, 3, 4}, PrintResult::kSuccess},
      {"6", {}, PrintResult::kPageRangeBeyondCount},
      {"3-1", {}, PrintResult::kInvalidPageRange},
      {"0", {}, PrintResult::kInvalidPageRange},
      {"a", {}, PrintResult::kInvalidPageRange},
      {"1,,2", {}, PrintResult::kInvalidPageRange},
      {"-", {}, PrintResult::kInvalidPageRange},
      {"+2", {}, PrintResult::kInvalidPageRange},
  };
  for (const Case& c : cases) {
    base::Expected<std::vector<int>, PrintResult> pages = ParsePageRanges(c.text, 5);
    if (c.failure == PrintResult::kSuccess) {
      ASSERT_TRUE(pages.has_value()) << c.text;
      EXPECT_EQ(pages.value(), c.pages) << c.text;
    } else {
      ASSERT_FALSE(pages.has_value()) << c.text;
      EXPECT_EQ(pages.error(), c.failure) << c.text;
    }
  }
}

TEST(PageRangesTest, ListsOfRangesSelectTheSameWay) {
  EXPECT_EQ(SelectPages({}, 3).value(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SelectPages({{2, 2}, {1, 1}}, 3).value(), (std::vector<int>{0, 1}));
  EXPECT_EQ(SelectPages({{4, 4}}, 3).error(), PrintResult::kPageRangeBeyondCount);
  EXPECT_EQ(SelectPages({{2, 1}}, 3).error(), PrintResult::kInvalidPageRange);
}

}  // namespace
}  // namespace printing
