#include "engine/renderer/dom/document_resources.h"

#include <sstream>
#include <string_view>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/node.h"

namespace dom {
namespace {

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

}  // namespace

std::vector<std::string> DocumentResourceReferences(const Document& document) {
  std::vector<std::string> references;
  const Node* root = &document.root();
  const Node* node = root;
  while (node) {
    const std::string* value = ResourceAttribute(*node);
    if (value && !value->empty()) references.push_back(*value);
    if (node->first_child()) {
      node = node->first_child();
      continue;
    }
    while (node && node != root && !node->next_sibling()) node = node->parent();
    node = node && node != root ? node->next_sibling() : nullptr;
  }
  return references;
}

}  // namespace dom
