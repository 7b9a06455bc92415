/*
 * Makes a document's nodes, copies subtrees and looks elements up. The Create methods pass each
 * new node to Adopt, which stores it in `nodes_`; putting it into a tree is a separate step, so
 * ownership does not depend on where a node hangs. The lookups start at `root_` and walk the tree
 * anew on each call, so they reflect its present state at the cost of a walk.
 */
#include "engine/renderer/dom/document.h"

#include <utility>

namespace dom {

// Adopt already uses `nodes_` here, so that member must stay declared before `root_`. The document
// node is in the list too: a new document has a node_count of 1.
Document::Document() : root_(&Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kDocument)))) {}

// Every node is freed from the flat list, never through its children: a deep tree costs no stack.
Document::~Document() = default;

// The list holds pointers, so the returned reference stays valid when the vector grows and moves
// its entries.
Node& Document::Adopt(std::unique_ptr<Node> node) {
  nodes_.push_back(std::move(node));
  return *nodes_.back();
}

Node& Document::CreateElement(std::string_view local_name, ElementNamespace element_namespace) {
  Node& element = Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kElement)));
  element.name_ = std::string(local_name);
  element.namespace_ = element_namespace;
  // Names are added here and not taken out again, so HasMadeElementNamed stays true after the
  // element leaves the tree.
  element_names_.insert(element.name_);
  return element;
}

Node& Document::CreateText(std::string_view data) {
  Node& text = Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kText)));
  text.data_ = std::string(data);
  return text;
}

Node& Document::CreateComment(std::string_view data) {
  Node& comment = Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kComment)));
  comment.data_ = std::string(data);
  return comment;
}

Node& Document::CreateDocumentType(std::string_view name) {
  Node& doctype = Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kDocumentType)));
  doctype.data_ = std::string(name);
  return doctype;
}

Node& Document::CreateDocumentFragment() {
  return Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kDocumentFragment)));
}

Node& Document::CreateDocumentNode() { return Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kDocument))); }

// The element's name is not checked, so the caller must pass a template. The fragment hangs from
// its own pointer, not among the element's children.
Node& Document::TemplateContentOf(Node& template_element) {
  if (!template_element.template_content_) template_element.template_content_ = &CreateDocumentFragment();
  return *template_element.template_content_;
}

// The copies are made by and belong to this document, even when `node` comes from another one.
Node& Document::Clone(const Node& node, bool deep) {
  auto copy_one = [this](const Node& source) -> Node& {
    switch (source.type()) {
      case NodeType::kElement: {
        Node& element = CreateElement(source.local_name(), source.element_namespace());
        element.attributes_ = source.attributes_;
        return element;
      }
      case NodeType::kText:
        return CreateText(source.data());
      case NodeType::kComment:
        return CreateComment(source.data());
      case NodeType::kDocumentType:
        return CreateDocumentType(source.data());
      case NodeType::kDocument:
      case NodeType::kDocumentFragment:
        break;
    }
    return CreateDocumentFragment();
  };
  Node& copy = copy_one(node);
  if (!deep) return copy;
  // Walked in document order: each source node's copy goes under the copy of its parent. A template's
  // contents are copied into the copy's contents, the templates among them each in turn.
  std::vector<std::pair<const Node*, Node*>> templates;
  auto copy_below = [&](const Node& from, Node& to) {
    // Holds the path from `from` to the last copied node. For a(b(c), d), the path is a, b, c when
    // d comes up; c and b are popped, and d's copy goes under a's. The first pair stays, since the
    // walk keeps below `from`.
    std::vector<std::pair<const Node*, Node*>> open{{&from, &to}};
    for (const Node* n = NextInPreOrder(&from, &from); n; n = NextInPreOrder(n, &from)) {
      while (open.back().first != n->parent()) open.pop_back();
      Node& made = copy_one(*n);
      open.back().second->AppendChild(made);
      open.emplace_back(n, &made);
      // Noted for later rather than copied at once, so templates nested in templates take no
      // recursion.
      if (n->template_content_) templates.emplace_back(n, &made);
    }
  };
  // The walk in copy_below starts under `node`, so a template at the top has to be entered here.
  if (node.template_content_) templates.emplace_back(&node, &copy);
  copy_below(node, copy);
  while (!templates.empty()) {
    // Taken by value before the pop, because copy_below may add to `templates` and move its
    // entries.
    auto [source, made] = templates.back();
    templates.pop_back();
    copy_below(*source->template_content_, TemplateContentOf(*made));
  }
  return copy;
}

Node* Document::document_element() const {
  for (Node* n = root_->first_child(); n; n = n->next_sibling()) {
    if (n->IsElement()) return n;
  }
  return nullptr;
}

Node* Document::ChildOfDocumentElement(std::string_view local_name) const {
  Node* html = document_element();
  // Under a root element that is not HTML's html, such as an SVG one, head() and body() are null.
  if (!html || !html->IsHtmlElement("html")) return nullptr;
  for (Node* n = html->first_child(); n; n = n->next_sibling()) {
    if (n->IsHtmlElement(local_name)) return n;
  }
  return nullptr;
}

Node* Document::head() const { return ChildOfDocumentElement("head"); }
Node* Document::body() const { return ChildOfDocumentElement("body"); }

std::string Document::title() const {
  for (Node* n = root_->first_child(); n; n = NextInPreOrder(n, root_)) {
    if (!n->IsHtmlElement("title")) continue;
    std::string collapsed;
    bool pending_space = false;
    for (char c : n->TextContent()) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        // A space is only remembered here and written before the next other character, so runs at
        // either end vanish: " a \n b " gives "a b".
        pending_space = !collapsed.empty();
        continue;
      }
      if (pending_space) collapsed += ' ';
      pending_space = false;
      collapsed += c;
    }
    // The first title decides even when it is empty; later ones are not looked at.
    return collapsed;
  }
  return {};
}

Node* Document::GetElementById(std::string_view id) const {
  // Without this, an element with an empty id attribute would match.
  if (id.empty()) return nullptr;
  for (Node* n = root_->first_child(); n; n = NextInPreOrder(n, root_)) {
    if (!n->IsElement()) continue;
    const std::string* value = n->GetAttribute("id");
    if (value && *value == id) return n;
  }
  return nullptr;
}

}  // namespace dom
