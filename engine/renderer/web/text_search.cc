/*
 * Walks the body in pre-order and adds up the matches of each text node by itself, so a word split
 * over two nodes is not found. The subtrees of script, style and template elements are stepped
 * over whole.
 */
#include "engine/renderer/web/text_search.h"

#include <string>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/node.h"

namespace web {
namespace {

char16_t Fold(char16_t c, bool match_case) {
  if (!match_case && c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

bool HidesText(const dom::Node& node) {
  return node.IsHtmlElement("script") || node.IsHtmlElement("style") || node.IsHtmlElement("template");
}

int CountIn(std::u16string_view haystack, std::u16string_view needle, bool match_case) {
  int count = 0;
  // The needle must not be empty, or `start` would stop advancing. Matches do not overlap: "aa" in
  // "aaa" counts once, as the match at 0 moves `start` to 2 and 2 + 2 exceeds 3.
  for (size_t start = 0; start + needle.size() <= haystack.size();) {
    size_t i = 0;
    while (i < needle.size() && Fold(haystack[start + i], match_case) == Fold(needle[i], match_case)) ++i;
    if (i == needle.size()) {
      ++count;
      start += needle.size();
    } else {
      ++start;
    }
  }
  return count;
}

}  // namespace

int CountTextMatches(const dom::Document& document, std::u16string_view text, bool match_case) {
  dom::Node* body = document.body();
  if (text.empty() || !body) return 0;
  int count = 0;
  for (dom::Node* node = body; node;) {
    if (node->IsElement() && HidesText(*node)) {
      // Skip the element's subtree: its next node outside it.
      dom::Node* next = nullptr;
      // Climbs until some ancestor has a next sibling; reaching the body leaves `next` null, which
      // ends the walk.
      for (dom::Node* up = node; up && up != body && !next; up = up->parent()) next = up->next_sibling();
      node = next;
      continue;
    }
    if (node->type() == dom::NodeType::kText) count += CountIn(base::UTF8ToUTF16(node->data()), text, match_case);
    node = dom::NextInPreOrder(node, body);
  }
  return count;
}

}  // namespace web
