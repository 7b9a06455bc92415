#pragma once

// A document: the owner of every node made for it, attached or not, and the root of its tree.
//
//   dom::Document document;
//   dom::BuildTreeFromHtml("<p>a<p>b", document, nullptr);
//   document.body()->first_child()->local_name() == "p"
//
// Nodes are never freed before their document, so a script that keeps a node it removed keeps a valid node.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/renderer/dom/mutation_sink.h"
#include "engine/renderer/dom/node.h"

namespace dom {

class Document {
 public:
  Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  // The document node, the parent of the doctype and the document element.
  Node& root() { return *root_; }
  const Node& root() const { return *root_; }

  Node& CreateElement(std::string_view local_name, ElementNamespace element_namespace = ElementNamespace::kHtml);
  Node& CreateText(std::string_view data);
  Node& CreateComment(std::string_view data);
  Node& CreateDocumentType(std::string_view name);
  Node& CreateDocumentFragment();
  // A document node of its own, parentless, whose nodes this document owns (a parsed document a script holds).
  Node& CreateDocumentNode();
  // A template element's contents: a fragment of its own, made on first request.
  Node& TemplateContentOf(Node& template_element);
  // A copy of `node` (a document node copies as a fragment) with its attributes, and with copies of all its
  // descendants when `deep`. The copy has no parent.
  Node& Clone(const Node& node, bool deep);

  // The first element child of the document node, or null.
  Node* document_element() const;
  // The html element's first head and body children, or null.
  Node* head() const;
  Node* body() const;
  // The text of the first title element, with runs of white space collapsed and the ends trimmed.
  std::string title() const;
  // The first element in document order whose id attribute is `id`, or null; null for an empty id.
  Node* GetElementById(std::string_view id) const;
  // How many nodes the document made.
  size_t node_count() const { return nodes_.size(); }
  // Whether the document ever made an element of this local name: what only matters where such an element may
  // be (a data list's options, a child frame's owner) asks before it walks the tree.
  bool HasMadeElementNamed(const std::string& local_name) const { return element_names_.count(local_name) != 0; }
  // Counts every change to the document's nodes (their children, attributes and texts, attached or not), so
  // that what is derived from the tree (its style and layout) knows when to be derived again.
  uint64_t change_count() const { return change_count_; }
  void NoteChange() { ++change_count_; }

  // What hears every change from now on (null: nothing).
  void set_mutation_sink(std::unique_ptr<MutationSink> sink) { mutation_sink_ = std::move(sink); }
  MutationSink* mutation_sink() const { return mutation_sink_.get(); }

 private:
  Node& Adopt(std::unique_ptr<Node> node);
  Node* ChildOfDocumentElement(std::string_view local_name) const;

  friend class Node;

  std::vector<std::unique_ptr<Node>> nodes_;
  std::unordered_set<std::string> element_names_;
  Node* root_;
  uint64_t change_count_ = 0;
  std::unique_ptr<MutationSink> mutation_sink_;
};

}  // namespace dom
