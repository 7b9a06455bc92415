/*
 * Links nodes into a tree through parent, child and sibling pointers, and keeps attributes as an
 * ordered list searched linearly. AppendChild goes through InsertBefore, which checks the move,
 * detaches the child with Remove and then relinks it, so moving an attached node reports a removal
 * and then an insertion. Changes to links, attributes and data are reported to the document's
 * mutation sink, if there is one, and through NoteChange.
 */
#include "engine/renderer/dom/node.h"

#include <algorithm>
#include <utility>

#include "engine/renderer/dom/document.h"

namespace dom {

bool Node::IsHtmlElement(std::string_view local_name) const {
  return type_ == NodeType::kElement && namespace_ == ElementNamespace::kHtml && name_ == local_name;
}

// Climbs to the topmost ancestor, so a node under a detached element or a fragment is not
// connected, though it belongs to the same document.
bool Node::IsConnected() const {
  const Node* top = this;
  while (top->parent_) top = top->parent_;
  return top == &document_.root();
}

bool Node::IsInclusiveAncestorOf(const Node& other) const {
  for (const Node* n = &other; n; n = n->parent_) {
    if (n == this) return true;
  }
  return false;
}

const std::string* Node::GetAttribute(std::string_view name) const {
  auto it = std::find_if(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == name; });
  return it == attributes_.end() ? nullptr : &it->second;
}

void Node::SetAttribute(std::string_view name, std::string_view value) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == name; });
  MutationSink* sink = document_.mutation_sink();
  if (it == attributes_.end()) {
    attributes_.emplace_back(std::string(name), std::string(value));
    if (sink) sink->AttributeChanged(*this, attributes_.back().first, nullptr);
  } else {
    // The old value is kept for the sink, which is told even when the new value equals it.
    std::string old_value = std::exchange(it->second, std::string(value));
    if (sink) sink->AttributeChanged(*this, it->first, &old_value);
  }
  document_.NoteChange();
}

bool Node::RemoveAttribute(std::string_view name) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == name; });
  if (it == attributes_.end()) return false;
  // Moved out before the erase, because the sink still needs the name and old value once the entry
  // is gone.
  std::pair<std::string, std::string> removed = std::move(*it);
  attributes_.erase(it);
  if (MutationSink* sink = document_.mutation_sink()) sink->AttributeChanged(*this, removed.first, &removed.second);
  document_.NoteChange();
  return true;
}

void Node::set_data(std::string data) {
  std::string old_data = std::exchange(data_, std::move(data));
  if (MutationSink* sink = document_.mutation_sink()) sink->DataChanged(*this, old_data);
  document_.NoteChange();
}

std::string Node::TextContent() const {
  if (type_ == NodeType::kText || type_ == NodeType::kComment) return data_;
  std::string text;
  // Comments below are skipped, and a template's contents are not reached, since the walk follows
  // child links only.
  for (const Node* n = first_child_; n; n = NextInPreOrder(n, this)) {
    if (n->type_ == NodeType::kText) text += n->data_;
  }
  return text;
}

bool Node::CanTakeChild(const Node& child) const {
  if (type_ != NodeType::kElement && type_ != NodeType::kDocument && type_ != NodeType::kDocumentFragment) return false;
  if (child.type_ == NodeType::kDocument || child.type_ == NodeType::kDocumentFragment) return false;
  // A node lives only as long as the document that made it, so another document's node is refused.
  if (&child.document_ != &document_) return false;
  // A childless node can be an ancestor of nothing: the parser's appends cost no walk up a deep tree.
  if (!child.first_child_) return &child != this;
  return !child.IsInclusiveAncestorOf(*this);
}

bool Node::AppendChild(Node& child) { return InsertBefore(child, nullptr); }

bool Node::InsertBefore(Node& child, Node* reference) {
  if (!CanTakeChild(child)) return false;
  if (reference && reference->parent_ != this) return false;
  // Already in place; going on would detach the node and then link it to itself.
  if (reference == &child) return true;
  // Must come before the sibling links are read: with children A, B, C, moving B before C would
  // otherwise take B as its own previous sibling.
  child.Remove();
  child.parent_ = this;
  child.next_sibling_ = reference;
  child.previous_sibling_ = reference ? reference->previous_sibling_ : last_child_;
  if (child.previous_sibling_) {
    child.previous_sibling_->next_sibling_ = &child;
  } else {
    first_child_ = &child;
  }
  if (reference) {
    reference->previous_sibling_ = &child;
  } else {
    last_child_ = &child;
  }
  if (MutationSink* sink = document_.mutation_sink()) sink->ChildInserted(*this, child);
  document_.NoteChange();
  return true;
}

void Node::Remove() {
  if (!parent_) return;
  document_.NoteChange();
  // Saved because the node's own links are cleared before the sink hears where it stood.
  Node* parent = parent_;
  Node* previous = previous_sibling_;
  Node* next = next_sibling_;
  if (previous_sibling_) {
    previous_sibling_->next_sibling_ = next_sibling_;
  } else {
    parent_->first_child_ = next_sibling_;
  }
  if (next_sibling_) {
    next_sibling_->previous_sibling_ = previous_sibling_;
  } else {
    parent_->last_child_ = previous_sibling_;
  }
  parent_ = nullptr;
  next_sibling_ = nullptr;
  previous_sibling_ = nullptr;
  if (MutationSink* sink = document_.mutation_sink()) sink->ChildRemoved(*parent, *this, previous, next);
}

Node* NextInPreOrder(const Node* node, const Node* root) {
  if (node->first_child()) return node->first_child();
  // Climbs until an ancestor has a next sibling, stopping at `root` so that the root's own
  // siblings are never visited.
  for (const Node* n = node; n && n != root; n = n->parent()) {
    if (n->next_sibling()) return n->next_sibling();
  }
  return nullptr;
}

}  // namespace dom
