/*
 * Walks a parsed document in document order for what its elements say about the page:
 * ReadThemeColor stops at the first usable colour, while ReadIconUrls collects the address of each
 * icon link. Neither changes the document, and both look through the whole tree, not just the
 * head.
 */
#include "engine/content/renderer/document_head_reader.h"

#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"
#include "engine/renderer/css/color_parser.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/node.h"

namespace content {
namespace {

// The rel attribute is a list of words, compared whole: "shortcut ICON" matches, "mask-icon" does
// not.
bool IsIconLink(const dom::Node& node) {
  if (!node.IsHtmlElement("link")) return false;
  const std::string* rel = node.GetAttribute("rel");
  if (!rel) return false;
  for (const std::string& word :
       base::SplitString(*rel, " \t\n\f\r", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    if (base::ToLowerASCII(word) == "icon") return true;
  }
  return false;
}

}  // namespace

std::optional<uint32_t> ReadThemeColor(const dom::Document& document) {
  const dom::Node& root = document.root();
  for (const dom::Node* n = root.first_child(); n; n = dom::NextInPreOrder(n, &root)) {
    if (!n->IsHtmlElement("meta")) continue;
    const std::string* name = n->GetAttribute("name");
    const std::string* content = n->GetAttribute("content");
    if (!name || !content || base::ToLowerASCII(*name) != "theme-color") continue;
    // A colour that does not parse is passed over, and the search goes on to the next meta
    // element.
    if (std::optional<uint32_t> color = css::ParseCssColorString(*content)) return color;
  }
  return std::nullopt;
}

std::vector<std::string> ReadIconUrls(const dom::Document& document, const net::Url& document_url) {
  std::vector<std::string> urls;
  const dom::Node& root = document.root();
  for (const dom::Node* n = root.first_child(); n; n = dom::NextInPreOrder(n, &root)) {
    if (!IsIconLink(*n)) continue;
    const std::string* href = n->GetAttribute("href");
    if (!href) continue;
    net::Url url = document_url.Resolve(*href);
    // An address that does not resolve to a valid URL is left out; a repeated one is kept twice.
    if (url.is_valid()) urls.push_back(url.spec());
  }
  return urls;
}

}  // namespace content
