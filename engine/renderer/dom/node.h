#pragma once

// One node of a document's tree: the document itself, a doctype, an element, a text, a comment, or a fragment
// (a parentless holder of nodes on their way into the tree, and the contents of a template).
//
//   dom::Node* body = document.body();
//   for (dom::Node* n = body; n; n = dom::NextInPreOrder(n, body)) ...
//
// Every node belongs to the document that made it and lives exactly as long as that document, attached or
// not: links between nodes are plain pointers that never dangle while the document lives, and nothing walks
// the tree by recursion, so neither a deep tree nor its destruction can exhaust the stack.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dom {

class Document;

enum class NodeType { kDocument, kDocumentType, kElement, kText, kComment, kDocumentFragment };

// The namespace of an element, as the HTML parser assigns it.
enum class ElementNamespace { kHtml, kSvg, kMathMl };

class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType type() const { return type_; }
  bool IsElement() const { return type_ == NodeType::kElement; }
  // An HTML element with this lower-case local name.
  bool IsHtmlElement(std::string_view local_name) const;
  Document& document() const { return document_; }

  Node* parent() const { return parent_; }
  Node* first_child() const { return first_child_; }
  Node* last_child() const { return last_child_; }
  Node* next_sibling() const { return next_sibling_; }
  Node* previous_sibling() const { return previous_sibling_; }
  // Whether the node hangs below its document.
  bool IsConnected() const;
  bool IsInclusiveAncestorOf(const Node& other) const;

  // Elements: the local name (lower case for HTML elements) and the namespace.
  const std::string& local_name() const { return name_; }
  ElementNamespace element_namespace() const { return namespace_; }
  const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }
  // Null when the element has no such attribute.
  const std::string* GetAttribute(std::string_view name) const;
  void SetAttribute(std::string_view name, std::string_view value);
  bool RemoveAttribute(std::string_view name);

  // A template element's contents once asked for (Document::TemplateContentOf), else null.
  Node* template_content() const { return template_content_; }

  // Text and comments: their characters; doctypes: the name.
  const std::string& data() const { return data_; }
  void set_data(std::string data);
  // The text of every text node below, in document order.
  std::string TextContent() const;

  // Moves `child` to the end of this node's children. False, and nothing changes, when the tree would become
  // a cycle (the child is this node or one of its ancestors), when the child is a document or a fragment, or
  // when this node cannot have children.
  bool AppendChild(Node& child);
  // False under the same conditions as AppendChild, or when `reference` is not a child of this node.
  bool InsertBefore(Node& child, Node* reference);
  // Detaches the node from its parent; a node without one stays as it is.
  void Remove();

 private:
  friend class Document;
  Node(Document& document, NodeType type) : document_(document), type_(type) {}
  bool CanTakeChild(const Node& child) const;

  Document& document_;
  const NodeType type_;
  ElementNamespace namespace_ = ElementNamespace::kHtml;
  std::string name_;
  std::string data_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  Node* parent_ = nullptr;
  Node* first_child_ = nullptr;
  Node* last_child_ = nullptr;
  Node* next_sibling_ = nullptr;
  Node* previous_sibling_ = nullptr;
  Node* template_content_ = nullptr;
};

// The node after `node` in document order that still lies below `root` (or is `root`'s descendant), or null.
Node* NextInPreOrder(const Node* node, const Node* root);

}  // namespace dom
