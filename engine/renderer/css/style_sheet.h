#pragma once

// A style sheet's rules as the CSS syntax reads them: qualified rules (a selector text and its declarations)
// and the rules inside @media blocks, which keep their media query text; other at-rules (@import, @font-face,
// @keyframes, ...) are skipped whole. Comments, strings, escapes and nested blocks are read as CSS reads them;
// nothing here recurses deeper than kMaxBlockNesting, and the work is linear in the text.
//
//   css::StyleSheet sheet = css::ParseStyleSheet("@media (min-width: 600px) { .card { color: red !important } }");
//   sheet.rules[0].media == "(min-width: 600px)", sheet.rules[0].declarations[0].important
//
// The selector text is parsed by the selector engine (selector_parser.h) when the cascade takes the sheet in.

#include <string>
#include <string_view>
#include <vector>

namespace css {

inline constexpr int kMaxBlockNesting = 16;

struct Declaration {
  // ASCII lower case (custom properties as written).
  std::string property;
  // Trimmed, comments removed, without its !important.
  std::string value;
  bool important = false;
};

struct StyleRule {
  std::string selector_text;
  std::vector<Declaration> declarations;
  // The media query list of the @media blocks around the rule, joined by " and "; empty for none.
  std::string media;
};

struct StyleSheet {
  std::vector<StyleRule> rules;
};

StyleSheet ParseStyleSheet(std::string_view text);

// The declarations of a block's contents or a style attribute: "color: red; margin: 0 !important".
std::vector<Declaration> ParseDeclarations(std::string_view text);

}  // namespace css
