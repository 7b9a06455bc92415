/*
 * Writes a tree as HTML text in a single loop: AppendStart runs when a node is entered, AppendEnd
 * once its children are done, and a stack of open nodes leads back up. The rewriters change what
 * is written, not the tree, which stays const throughout. SerializeDocument is the same walk begun
 * at the document node.
 */
#include "engine/renderer/dom/html_serializer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/node.h"

namespace dom {
namespace {

constexpr std::array<std::string_view, 14> kVoidElements{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                         "input", "link", "meta", "param", "source", "track", "wbr"};
// An HTML parser does not decode character references in these elements, so an escaped "<" in a
// script would come back as the four characters "&lt;".
constexpr std::array<std::string_view, 6> kRawTextElements{"script", "style", "xmp", "iframe", "noembed", "noframes"};

// The namespace must be HTML's too, so the text of an SVG style element is escaped like other
// text.
bool IsHtml(const Node& node, const auto& names) {
  return node.IsElement() && node.element_namespace() == ElementNamespace::kHtml &&
         std::find(names.begin(), names.end(), node.local_name()) != names.end();
}

// One pass over the input, so the "&" of an entity just written is not escaped again. Quotes
// matter only in attributes, angle brackets only in text.
void AppendEscaped(std::string* out, std::string_view text, bool in_attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      *out += "&amp;";
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      *out += "&nbsp;";
      // A no-break space is two bytes in UTF-8, C2 A0; this skips the second. A C2 followed by
      // another byte is copied as it is.
      ++i;
    } else if (in_attribute && c == '"') {
      *out += "&quot;";
    } else if (!in_attribute && c == '<') {
      *out += "&lt;";
    } else if (!in_attribute && c == '>') {
      *out += "&gt;";
    } else {
      *out += c;
    }
  }
}

void AppendStart(std::string* out, const Node& node, const AttributeRewriter& rewrite,
                 const StyleTextRewriter& rewrite_style) {
  switch (node.type()) {
    case NodeType::kDocument:
    case NodeType::kDocumentFragment:
      return;
    case NodeType::kDocumentType:
      *out += "<!DOCTYPE " + node.data() + ">";
      return;
    case NodeType::kComment:
      *out += "<!--" + node.data() + "-->";
      return;
    case NodeType::kText: {
      const Node* parent = node.parent();
      // The rewriter is tested because calling an empty std::function throws. Without one, style
      // text takes the raw branch below.
      if (parent && parent->IsHtmlElement("style") && rewrite_style) {
        const std::optional<std::string> replaced = rewrite_style(node.data());
        *out += replaced ? *replaced : node.data();
      } else if (parent && IsHtml(*parent, kRawTextElements)) {
        *out += node.data();
      } else {
        AppendEscaped(out, node.data(), false);
      }
      return;
    }
    case NodeType::kElement:
      *out += "<" + node.local_name();
      for (const auto& [name, value] : node.attributes()) {
        *out += " " + name + "=\"";
        // The rewriter sees the plain value and must return a plain one, since its answer is
        // escaped afterwards. A style rewriter's answer, by contrast, is written as it stands.
        const std::optional<std::string> replaced = rewrite ? rewrite(name, value) : std::nullopt;
        AppendEscaped(out, replaced ? *replaced : value, true);
        *out += "\"";
      }
      *out += ">";
      return;
  }
}

void AppendEnd(std::string* out, const Node& node) {
  if (node.IsElement() && !IsHtml(node, kVoidElements)) *out += "</" + node.local_name() + ">";
}

}  // namespace

std::string SerializeNode(const Node& root, const AttributeRewriter& rewrite, const StyleTextRewriter& rewrite_style) {
  std::string out;
  // The open elements, kept here rather than read from the parents: a template's contents stand for its
  // children, and their parent is the contents' fragment.
  std::vector<const Node*> open;
  auto first_child_of = [](const Node& node) -> const Node* {
    // Matches AppendEnd, which writes no end tag for these: children under a void element would
    // otherwise appear as its siblings.
    if (IsHtml(node, kVoidElements)) return nullptr;
    // Once a template has contents, they are written in place of its own children, even when the
    // contents are empty.
    return node.template_content() ? node.template_content()->first_child() : node.first_child();
  };
  const Node* node = &root;
  while (node) {
    AppendStart(&out, *node, rewrite, rewrite_style);
    if (const Node* child = first_child_of(*node)) {
      open.push_back(node);
      node = child;
      continue;
    }
    // No children: close it, then the ancestors that have no further child, up to the root.
    while (node) {
      AppendEnd(&out, *node);
      // Checked before the sibling, so that serializing a subtree stops at `root` and does not run
      // on into the nodes after it.
      if (node == &root) return out;
      if (node->next_sibling()) {
        node = node->next_sibling();
        break;
      }
      // The stack cannot be empty here: a node other than `root` was reached through a parent
      // pushed on the way down, and that parent is popped only after its last child.
      node = open.back();
      open.pop_back();
    }
  }
  return out;
}

std::string SerializeDocument(const Document& document, const AttributeRewriter& rewrite,
                              const StyleTextRewriter& rewrite_style) {
  // The document node writes nothing itself, so the output begins with its first child, such as
  // the doctype.
  return SerializeNode(document.root(), rewrite, rewrite_style);
}

}  // namespace dom
