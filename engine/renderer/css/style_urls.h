#pragma once

// The url() references of a style text (a style sheet, a style element's text, a style attribute), read as
// the CSS syntax reads them: the function name in any case, the URL quoted or not, with its escapes undone;
// comments and strings hold none, and a malformed url() (an unquoted one with a quote, a parenthesis or a
// space inside) is none. Empty URLs are left out.
//
//   css::ReplaceUrlReferences(text, [](std::string_view url) -> std::optional<std::string> { ... });

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace css {

struct UrlReference {
  // The URL as written, quotes and escapes undone.
  std::string url;
  // Where the whole function stands: from its name to the closing parenthesis, included.
  size_t begin = 0;
  size_t end = 0;
};

std::vector<UrlReference> FindUrlReferences(std::string_view text);

// Given a reference's URL, the URL to write instead, or nullopt to keep it.
using UrlReplacer = std::function<std::optional<std::string>(std::string_view url)>;

// `text` with each reference that `replace` gives a new URL for written as url("<new URL>") (its quotes,
// backslashes and line breaks escaped); everything else as it was.
std::string ReplaceUrlReferences(std::string_view text, const UrlReplacer& replace);

}  // namespace css
