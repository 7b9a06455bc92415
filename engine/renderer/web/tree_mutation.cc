#include "engine/renderer/web/tree_mutation.h"

#include <vector>

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_tree.h"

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

}  // namespace

void FrameClient::DetachFrame(Frame& child) { child.tree().DestroyFrame(child); }

Frame* ChildFrameOwnedBy(Frame& frame, const dom::Node& element) {
  for (Frame* child = frame.first_child(); child; child = child->next_sibling()) {
    if (child->owner_element() == &element) return child;
  }
  return nullptr;
}

bool AppendChildFromScript(Frame& frame, dom::Node& parent, dom::Node& child) {
  if (&parent.document() != &frame.document() || &child.document() != &frame.document()) return false;
  dom::Document* document = &frame.document();
  if (!parent.AppendChild(child)) return false;
  // A move: the frames of the subtree end and are made again below.
  DetachFramesOwnedWithin(frame, child);
  if (&frame.document() == document && child.IsConnected()) AttachFramesWithin(frame, child);
  return true;
}

void RemoveFromScript(Frame& frame, dom::Node& node) {
  if (&node.document() != &frame.document() || !node.parent()) return;
  const bool was_connected = node.IsConnected();
  node.Remove();
  if (was_connected) DetachFramesOwnedWithin(frame, node);
}

}  // namespace web
