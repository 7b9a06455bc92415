/*
 * Checks which URLs are taken from the import rules at the start of a style sheet. A comment or
 * @charset may come before them, but the first other rule ends the search.
 */
#include "engine/renderer/css/style_imports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace css {
namespace {

TEST(StyleImportsTest, TheLeadingImportRulesGiveTheirUrlsInOrder) {
  // Even the unknown @importer rule ends the leading run, so y.css is not listed. A semicolon
  // within quotes does not end an import, and one cut off by the end of the text gives no URL.
  const struct {
    const char* sheet;
    std::vector<std::string> urls;
  } cases[] = {
      {"@import \"a.css\";\n@import url(b.css) screen;\n@import url( 'c d.css' ) layer(x);p{}",
       {"a.css", "b.css", "c d.css"}},
      {"@charset \"utf-8\"; /* note */ @IMPORT 'a.css'; p { color: red } @import 'late.css';", {"a.css"}},
      {"p {} @import 'after-a-rule.css';", {}},
      {"@import 'semi;colon.css' print; @import \"b\\\"q.css\";", {"semi;colon.css", "b\"q.css"}},
      {"@importer 'x.css'; @import 'y.css';", {}},
      {"@import 'unterminated.css", {}},
      {"@import url(unclosed.css", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportUrls(c.sheet), c.urls) << c.sheet;
}

}  // namespace
}  // namespace css
