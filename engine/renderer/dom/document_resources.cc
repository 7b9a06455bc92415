/*
 * Collects the URLs of a document's files in one walk over its tree, steered by the child, sibling
 * and parent pointers. At each node it takes the src or href that ResourceAttribute picks, then
 * srcset candidates, then the URLs in style text. A file named twice is listed twice, and the
 * strings are copies that do not depend on the tree.
 */
#include "engine/renderer/dom/document_resources.h"

#include <sstream>
#include <string_view>

#include "engine/renderer/css/style_urls.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/node.h"
#include "engine/renderer/dom/srcset.h"

namespace dom {
namespace {

// The rel value is a list of words compared whole and without regard to ASCII case: "alternate
// StyleSheet" matches, "stylesheets" does not.
bool IsStyleSheetLink(const Node& node) {
  const std::string* rel = node.GetAttribute("rel");
  if (!node.IsHtmlElement("link") || !rel) return false;
  std::istringstream words(*rel);
  std::string word;
  while (words >> word) {
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (word == "stylesheet") return true;
  }
  return false;
}

// The attribute of `node` that names a file it loads, or null.
const std::string* ResourceAttribute(const Node& node) {
  if (node.IsHtmlElement("img") || node.IsHtmlElement("script")) return node.GetAttribute("src");
  if (IsStyleSheetLink(node)) return node.GetAttribute("href");
  return nullptr;
}

// A url() of a fragment alone names an element of the document itself, no file.
void AddStyleReferences(std::string_view style, std::vector<std::string>* references) {
  for (css::UrlReference& reference : css::FindUrlReferences(style)) {
    // Reading the first character is allowed because FindUrlReferences leaves out empty URLs.
    if (reference.url[0] != '#') references->push_back(std::move(reference.url));
  }
}

}  // namespace

std::vector<std::string> DocumentResourceReferences(const Document& document) {
  std::vector<std::string> references;
  const Node* root = &document.root();
  const Node* node = root;
  while (node) {
    const std::string* value = ResourceAttribute(*node);
    if (value && !value->empty()) references.push_back(*value);
    if (node->IsHtmlElement("img") || node->IsHtmlElement("source")) {
      if (const std::string* srcset = node->GetAttribute("srcset")) {
        for (std::string_view url : SrcsetUrls(*srcset)) references.emplace_back(url);
      }
    }
    if (node->IsElement()) {
      if (const std::string* style = node->GetAttribute("style")) AddStyleReferences(*style, &references);
    }
    // Each text of a style element on its own, as the serializer rewrites them.
    if (node->type() == NodeType::kText && node->parent() && node->parent()->IsHtmlElement("style")) {
      AddStyleReferences(node->data(), &references);
    }
    if (node->first_child()) {
      node = node->first_child();
      continue;
    }
    while (node && node != root && !node->next_sibling()) node = node->parent();
    // The climb above stops at the nearest ancestor with a next sibling, or at the root. Reaching
    // the root means the whole tree has been visited, and null ends the loop.
    node = node && node != root ? node->next_sibling() : nullptr;
  }
  return references;
}

}  // namespace dom
