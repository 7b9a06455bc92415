#include "engine/renderer/dom/document.h"

namespace dom {

Document::Document() : root_(&Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kDocument)))) {}

// Every node is freed from the flat list, never through its children: a deep tree costs no stack.
Document::~Document() = default;

Node& Document::Adopt(std::unique_ptr<Node> node) {
  nodes_.push_back(std::move(node));
  return *nodes_.back();
}

Node& Document::CreateElement(std::string_view local_name, ElementNamespace element_namespace) {
  Node& element = Adopt(std::unique_ptr<Node>(new Node(*this, NodeType::kElement)));
  element.name_ = std::string(local_name);
  element.namespace_ = element_namespace;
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

Node* Document::document_element() const {
  for (Node* n = root_->first_child(); n; n = n->next_sibling()) {
    if (n->IsElement()) return n;
  }
  return nullptr;
}

Node* Document::ChildOfDocumentElement(std::string_view local_name) const {
  Node* html = document_element();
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
        pending_space = !collapsed.empty();
        continue;
      }
      if (pending_space) collapsed += ' ';
      pending_space = false;
      collapsed += c;
    }
    return collapsed;
  }
  return {};
}

Node* Document::GetElementById(std::string_view id) const {
  if (id.empty()) return nullptr;
  for (Node* n = root_->first_child(); n; n = NextInPreOrder(n, root_)) {
    if (!n->IsElement()) continue;
    const std::string* value = n->GetAttribute("id");
    if (value && *value == id) return n;
  }
  return nullptr;
}

}  // namespace dom
