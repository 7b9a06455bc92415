/*
 * Walks the document tree in pre-order and tests the content of matching meta elements in turn,
 * stopping at the first policy that restricts eval. A policy is split at semicolons to find a
 * source list, then at whitespace to look for the keyword. No result is kept, so each call reads
 * the tree as it stands.
 */
#include "engine/renderer/web/content_security_policy.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>

#include "engine/renderer/dom/node.h"

namespace web {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The source list of `name` in `policy` (directives separated by ';', the name first), or nothing.
std::optional<std::string> Directive(const std::string& policy, const std::string& name) {
  std::stringstream directives(policy);
  std::string directive;
  while (std::getline(directives, directive, ';')) {
    std::stringstream words(directive);
    std::string first;
    if (!(words >> first) || Lower(first) != name) continue;
    std::string rest;
    std::getline(words, rest);
    // The first directive of that name wins, and one without sources gives an empty string, not
    // nothing, so default-src is not consulted.
    return Lower(rest);
  }
  return std::nullopt;
}

bool PolicyRestrictsEval(const std::string& policy) {
  std::optional<std::string> sources = Directive(policy, "script-src");
  if (!sources) sources = Directive(policy, "default-src");
  // With neither directive, this policy leaves eval alone.
  if (!sources) return false;
  std::stringstream words(*sources);
  std::string word;
  while (words >> word) {
    if (word == "'unsafe-eval'") return false;
  }
  return true;
}

}  // namespace

bool DocumentRestrictsEval(const dom::Document& document) {
  const dom::Node* root = &document.root();
  for (const dom::Node* node = root; node; node = dom::NextInPreOrder(node, root)) {
    if (!node->IsHtmlElement("meta")) continue;
    const std::string* equiv = node->GetAttribute("http-equiv");
    const std::string* content = node->GetAttribute("content");
    if (!equiv || !content || Lower(*equiv) != "content-security-policy") continue;
    if (PolicyRestrictsEval(*content)) return true;
  }
  return false;
}

}  // namespace web
