#include "engine/renderer/dom/html_tree_builder.h"

#include <gumbo.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/logging.h"

namespace dom {
namespace {

// The parser's own tree is freed by a recursive walk; its allocations are tracked here instead and freed in
// one sweep, so that a deep document costs no stack.
class ParserAllocations {
 public:
  ParserAllocations() = default;
  ParserAllocations(const ParserAllocations&) = delete;
  ParserAllocations& operator=(const ParserAllocations&) = delete;
  ~ParserAllocations() {
    for (void* block : blocks_) std::free(block);
  }

  static void* Allocate(void* self, size_t size) {
    void* block = std::malloc(size ? size : 1);
    CHECK(block) << "out of memory while parsing HTML";
    static_cast<ParserAllocations*>(self)->blocks_.insert(block);
    return block;
  }
  static void Free(void* self, void* block) {
    if (!block) return;
    static_cast<ParserAllocations*>(self)->blocks_.erase(block);
    std::free(block);
  }

 private:
  std::unordered_set<void*> blocks_;
};

ElementNamespace NamespaceOf(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_SVG:
      return ElementNamespace::kSvg;
    case GUMBO_NAMESPACE_MATHML:
      return ElementNamespace::kMathMl;
    case GUMBO_NAMESPACE_HTML:
      break;
  }
  return ElementNamespace::kHtml;
}

std::string LocalNameOf(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    std::string name = gumbo_normalized_tagname(element.tag);
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
      GumboStringPiece written = element.original_tag;
      gumbo_tag_from_original_text(&written);
      if (const char* svg_name = gumbo_normalize_svg_tagname(&written)) name = svg_name;
    }
    return name;
  }
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data, piece.length);
  if (element.tag_namespace == GUMBO_NAMESPACE_HTML) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

Node* MakeNode(const GumboNode& source, Document& document) {
  switch (source.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& element = source.v.element;
      Node& made = document.CreateElement(LocalNameOf(element), NamespaceOf(element.tag_namespace));
      for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        made.SetAttribute(attribute->name, attribute->value);
      }
      return &made;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
      return &document.CreateText(source.v.text.text);
    case GUMBO_NODE_COMMENT:
      return &document.CreateComment(source.v.text.text);
    case GUMBO_NODE_DOCUMENT:
      break;
  }
  return nullptr;
}

const GumboVector& ChildrenOf(const GumboNode& node) {
  return node.type == GUMBO_NODE_DOCUMENT ? node.v.document.children : node.v.element.children;
}

bool HasChildren(const GumboNode& node) {
  return node.type == GUMBO_NODE_DOCUMENT || node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
}

// Every field set here, rather than copied from the parser's default record: the parser is loaded with the
// first document, and a variable of a library cannot wait for that (base/native_library).
GumboOptions ParserOptions(ParserAllocations& allocations, GumboTag fragment_context,
                           GumboNamespaceEnum fragment_namespace) {
  GumboOptions options{};
  options.allocator = &ParserAllocations::Allocate;
  options.deallocator = &ParserAllocations::Free;
  options.userdata = &allocations;
  options.tab_stop = 8;
  options.stop_on_first_error = false;
  // The parser keeps a copy of the open-element stack with every error: quadratic in the depth. Nobody reads
  // the errors.
  options.max_errors = 0;
  options.fragment_context = fragment_context;
  options.fragment_namespace = fragment_namespace;
  return options;
}

// Makes the nodes below `source` in the parser's tree and appends them to `target`, in document order, with
// the client's notices.
BuildStep BuildSubtree(const GumboNode& source, Node& target, Document& document, TreeBuilderClient& client) {
  // `made` is the node the children go to: the element itself, or a template's contents.
  struct Open {
    const GumboNode* source;
    Node* made;
    unsigned next_child;
    Node* element;
  };
  std::vector<Open> open{{&source, &target, 0, &target}};
  while (!open.empty()) {
    Open& top = open.back();
    const GumboVector& children = ChildrenOf(*top.source);
    if (top.next_child == children.length) {
      Node* finished = top.element;
      open.pop_back();
      if (open.empty()) break;
      if (finished->IsElement() && client.ElementFinished(*finished) == BuildStep::kStop) return BuildStep::kStop;
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[top.next_child++]);
    Node* parent = top.made;
    Node* made = MakeNode(*child, document);
    if (!made) continue;
    parent->AppendChild(*made);
    if (made->IsElement() && client.ElementInserted(*made) == BuildStep::kStop) return BuildStep::kStop;
    if (!HasChildren(*child)) continue;
    Node* children_parent = child->type == GUMBO_NODE_TEMPLATE ? &document.TemplateContentOf(*made) : made;
    open.push_back({child, children_parent, 0, made});
  }
  return BuildStep::kContinue;
}

}  // namespace

namespace {

BuildStep BuildDocumentInto(std::string_view html, Node& document_node, TreeBuilderClient& client) {
  Document& document = document_node.document();
  ParserAllocations allocations;
  const GumboOptions options = ParserOptions(allocations, GUMBO_TAG_LAST, GUMBO_NAMESPACE_HTML);
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  CHECK(output) << "the HTML parser gave no tree";

  const GumboDocument& parsed_document = output->document->v.document;
  if (parsed_document.has_doctype) {
    document_node.AppendChild(document.CreateDocumentType(parsed_document.name));
  }
  return BuildSubtree(*output->document, document_node, document, client);
}

}  // namespace

BuildStep BuildTreeFromHtml(std::string_view html, Document& document, TreeBuilderClient* client) {
  TreeBuilderClient silent;
  return BuildDocumentInto(html, document.root(), client ? *client : silent);
}

void BuildParsedDocument(std::string_view html, Node& document_node) {
  TreeBuilderClient silent;
  BuildDocumentInto(html, document_node, silent);
}

void BuildFragmentFromHtml(std::string_view html, const Node& context, Node& target) {
  GumboTag tag = GUMBO_TAG_BODY;
  GumboNamespaceEnum ns = GUMBO_NAMESPACE_HTML;
  if (context.IsElement()) {
    ns = context.element_namespace() == ElementNamespace::kSvg      ? GUMBO_NAMESPACE_SVG
         : context.element_namespace() == ElementNamespace::kMathMl ? GUMBO_NAMESPACE_MATHML
                                                                    : GUMBO_NAMESPACE_HTML;
    tag = gumbo_tag_enum(context.local_name().c_str());
    // An element the parser has no tag for parses its fragment as any ordinary container does.
    if (tag == GUMBO_TAG_UNKNOWN) tag = GUMBO_TAG_DIV;
  }
  ParserAllocations allocations;
  const GumboOptions options = ParserOptions(allocations, tag, ns);
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  CHECK(output) << "the HTML parser gave no tree";
  // The fragment's nodes are the children of the root element the parser makes for it.
  TreeBuilderClient silent;
  BuildSubtree(*output->root, target, target.document(), silent);
}

}  // namespace dom
