#include "engine/renderer/css/style_urls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace css {
namespace {

std::vector<std::string> Urls(std::string_view text) {
  std::vector<std::string> urls;
  for (const UrlReference& reference : FindUrlReferences(text)) urls.push_back(reference.url);
  return urls;
}

TEST(StyleUrlsTest, FindsTheUrlsAsTheSyntaxReadsThem) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> urls;
  } cases[] = {
      {"bare, quoted either way", "a{b:url(a.png) url('b c.png') url(\"d.png\")}", {"a.png", "b c.png", "d.png"}},
      {"spaces around, any case", "a{b:URL(  a.png\t) Url( \"b.png\" )}", {"a.png", "b.png"}},
      {"escapes undone",
       R"(a{b:url(a\).png) url("b\"c.png") url(\41 b.png) url('x\
y.png')})",
       {"a).png", "b\"c.png", "Ab.png", "xy.png"}},
      {"parentheses and commas in quotes", "a{b:url(\"a(1),b.png\")}", {"a(1),b.png"}},
      {"data URLs are references too", "a{b:url(data:image/png;base64,AA==)}", {"data:image/png;base64,AA=="}},
      {"several declarations and an import",
       "@import url(s.css);a{b:url(x.png);c:url(y.png) no-repeat}",
       {"s.css", "x.png", "y.png"}},
      {"comments and strings hold none", "/* url(a.png) */a{content:\"url(b.png)\";b:url(c.png)}", {"c.png"}},
      {"a longer name is another function", "a{b:my-url(a.png);c:src(b.png);d:xurl(c.png)}", {}},
      {"malformed ones are none", "a{b:url(a b.png);c:url(a\"b.png);d:url(a(b.png);e:url(ok.png)}", {"ok.png"}},
      {"a string and more is no reference", "a{b:url(\"a.png\" x);c:url(ok.png)}", {"ok.png"}},
      {"empty ones are left out", "a{b:url();c:url( '' );d:url(ok.png)}", {"ok.png"}},
      {"unclosed at the end", "a{b:url(a.png", {}},
      {"a string broken by a line", "a{b:url(\"a\n.png);c:url(ok.png)}", {"ok.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Urls(c.text), c.urls) << c.name;
}

TEST(StyleUrlsTest, ReplacesOnlyTheUrlsGivenAQuotedReplacement) {
  auto replace = [](std::string_view url) -> std::optional<std::string> {
    if (url == "a.png") return "page_files/a.png";
    if (url == "odd.png") return "my \"odd\\page\"_files/odd.png";
    return std::nullopt;
  };
  struct Case {
    const char* text;
    const char* replaced;
  } cases[] = {
      {"a{b:url(a.png)}", "a{b:url(\"page_files/a.png\")}"},
      {"a{b:url( 'a.png' ) url(kept.png)}", "a{b:url(\"page_files/a.png\") url(kept.png)}"},
      {"a{b:url(a.png),url(a.png)}", "a{b:url(\"page_files/a.png\"),url(\"page_files/a.png\")}"},
      {"/* url(a.png) */ a{b:url(odd.png)}", "/* url(a.png) */ a{b:url(\"my \\\"odd\\\\page\\\"_files/odd.png\")}"},
      {"a{b:url(data:x,a.png)}", "a{b:url(data:x,a.png)}"},
      {"no url at all", "no url at all"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceUrlReferences(c.text, replace), c.replaced) << c.text;
  // What a replacement writes reads back as that replacement.
  EXPECT_EQ(Urls(ReplaceUrlReferences("a{b:url(odd.png)}", replace)),
            std::vector<std::string>{"my \"odd\\page\"_files/odd.png"});
}

}  // namespace
}  // namespace css
