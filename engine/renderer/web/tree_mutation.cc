#include "engine/renderer/web/tree_mutation.h"

#include <algorithm>
#include <vector>

#include "engine/renderer/web/document_subresources.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/mutation_observers.h"

namespace web {
namespace {

void DetachFramesOwnedWithin(Frame& frame, const dom::Node& subtree) {
  // By routing id: a detach runs the frames' notices, which may end other frames.
  std::vector<int> owned;
  for (Frame* child = frame.first_child(); child; child = child->next_sibling()) {
    if (child->owner_element() && subtree.IsInclusiveAncestorOf(*child->owner_element()))
      owned.push_back(child->routing_id());
  }
  for (int routing_id : owned) {
    Frame* child = frame.tree().FromRoutingId(routing_id);
    if (!child || child->parent() != &frame) continue;
    if (frame.client()) {
      frame.client()->DetachFrame(*child);
    } else {
      frame.tree().DestroyFrame(*child);
    }
  }
}

void AttachFramesWithin(Frame& frame, dom::Node& subtree) {
  dom::Document* document = &frame.document();
  std::vector<dom::Node*> owners;
  for (dom::Node* node = &subtree; node; node = dom::NextInPreOrder(node, &subtree)) {
    if (node->IsHtmlElement("iframe")) owners.push_back(node);
  }
  for (dom::Node* owner : owners) {
    // A frame made before may have run script that changed the tree or committed another document.
    if (&frame.document() != document) return;
    if (owner->IsConnected() && !ChildFrameOwnedBy(frame, *owner) && frame.client())
      frame.client()->DidInsertFrameOwner(frame, *owner);
  }
}

// The inputs whose data list a change touched, where it was and where it is now, each told once.
class DataListChange {
 public:
  explicit DataListChange(const dom::Node& node) : node_(node), inputs_(InputsOfDataListHolding(node)) {}
  void Tell(Frame& frame) {
    for (dom::Node* input : InputsOfDataListHolding(node_)) {
      if (std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end()) inputs_.push_back(input);
    }
    for (dom::Node* input : inputs_) {
      // An earlier notice may have changed the document.
      if (!frame.autofill_client() || &input->document() != &frame.document() || !input->IsConnected()) return;
      frame.autofill_client()->DataListOptionsChanged(*input);
    }
  }

 private:
  const dom::Node& node_;
  std::vector<dom::Node*> inputs_;
};

}  // namespace

void FrameClient::DetachFrame(Frame& child) { child.tree().DestroyFrame(child); }

Frame* ChildFrameOwnedBy(Frame& frame, const dom::Node& element) {
  for (Frame* child = frame.first_child(); child; child = child->next_sibling()) {
    if (child->owner_element() == &element) return child;
  }
  return nullptr;
}

bool AppendChildFromScript(Frame& frame, dom::Node& parent, dom::Node& child) {
  return InsertBeforeFromScript(frame, parent, child, nullptr);
}

bool InsertBeforeFromScript(Frame& frame, dom::Node& parent, dom::Node& child, dom::Node* reference) {
  if (&parent.document() != &frame.document() || &child.document() != &frame.document()) return false;
  if (child.type() == dom::NodeType::kDocumentFragment) {
    // A fragment hands over its children, in order (none of them a fragment), in one change.
    ScopedMutationBatch batch(frame);
    std::vector<dom::Node*> children;
    for (dom::Node* n = child.first_child(); n; n = n->next_sibling()) children.push_back(n);
    for (dom::Node* n : children) {
      if (!InsertBeforeFromScript(frame, parent, *n, reference)) return false;
    }
    return true;
  }
  dom::Document* document = &frame.document();
  DataListChange list_change(child);
  if (!parent.InsertBefore(child, reference)) return false;
  // A move: the frames of the subtree end and are made again below.
  DetachFramesOwnedWithin(frame, child);
  // Only an iframe makes a child frame: a document without one costs no walk up the tree.
  if (&frame.document() == document && document->HasMadeElementNamed("iframe") && child.IsConnected())
    AttachFramesWithin(frame, child);
  if (&frame.document() == document) list_change.Tell(frame);
  return true;
}

void RemoveFromScript(Frame& frame, dom::Node& node) {
  if (&node.document() != &frame.document() || !node.parent()) return;
  // Only a connected subtree can hold the owner of a child frame, and only while the frame has child frames.
  const bool may_own_frames = frame.first_child() && node.IsConnected();
  dom::Document* document = &frame.document();
  DataListChange list_change(node);
  node.Remove();
  if (may_own_frames) DetachFramesOwnedWithin(frame, node);
  if (&frame.document() == document) list_change.Tell(frame);
}

void SetAttributeFromScript(Frame& frame, dom::Node& element, const std::string& name, std::string_view value) {
  if (&element.document() != &frame.document()) return element.SetAttribute(name, value);
  DataListChange list_change(element);
  element.SetAttribute(name, value);
  list_change.Tell(frame);
  if (name == "src" && element.IsHtmlElement("img")) StartImageLoad(frame, element);
}

}  // namespace web
