/*
 * Checks how a srcset value is split into its candidates' URLs, and how ReplaceSrcsetUrls swaps
 * those URLs through a callback while descriptors and separators stay as written.
 */
#include "engine/renderer/dom/srcset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dom {
namespace {

TEST(SrcsetTest, TheCandidatesUrlsAreReadAsTheStandardParsesThem) {
  struct Case {
    const char* srcset;
    std::vector<std::string_view> urls;
  } cases[] = {
      {"a.png", {"a.png"}},
      {"a.png 1x, b.png 2x", {"a.png", "b.png"}},
      {"  a.png  100w ,\n b.png\t200w  ", {"a.png", "b.png"}},
      // Commas ending a URL are not its own and end the candidate; those inside it are.
      {"a.png, b.png,c.png, d,e.png 2x", {"a.png", "b.png,c.png", "d,e.png"}},
      {"data:image/png;base64,AA== 1x, b.png 2x", {"data:image/png;base64,AA==", "b.png"}},
      // A comma inside a descriptor's parentheses does not end the candidate.
      {"a.png (x, y) 2x, b.png", {"a.png", "b.png"}},
      {", ,a.png,,", {"a.png"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SrcsetUrls(c.srcset), c.urls) << c.srcset;
}

TEST(SrcsetTest, ReplacedUrlsStayOneUrlEach) {
  // The second new URL holds a space, which would end the URL early in a srcset, and a comma; both
  // must come out percent-encoded. Nullopt keeps a URL, and the data URL that merely ends in a.png
  // is passed whole and so does not match.
  auto replace = [](std::string_view url) -> std::optional<std::string> {
    if (url == "a.png") return "page_files/a.png";
    if (url == "b.png") return "my page,1_files/b.png";
    return std::nullopt;
  };
  struct Case {
    const char* srcset;
    const char* replaced;
  } cases[] = {
      {"a.png 1x, kept.png 2x", "page_files/a.png 1x, kept.png 2x"},
      {"b.png 2x,a.png", "my%20page%2C1_files/b.png 2x,page_files/a.png"},
      {"data:x,a.png 1x, a.png 2x", "data:x,a.png 1x, page_files/a.png 2x"},
  };
  for (const Case& c : cases) {
    const std::string replaced = ReplaceSrcsetUrls(c.srcset, replace);
    EXPECT_EQ(replaced, c.replaced) << c.srcset;
    // Reading the result back shows that no new URL fell apart into two candidates.
    EXPECT_EQ(SrcsetUrls(replaced).size(), SrcsetUrls(c.srcset).size()) << c.srcset;
  }
}

}  // namespace
}  // namespace dom
