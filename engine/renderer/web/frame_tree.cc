/*
 * Owns the renderer's frames in a map keyed by routing id and keeps the parent, sibling and opener
 * pointers between them in step. Creation puts a frame in the map, links it and then tells the
 * observers. Destruction collects a subtree, then ends its frames one at a time: notices first,
 * unlinking next, erasure last. Observers may call back into the tree during those notices, so the
 * teardown works from ids and a flag and does not count on pointers staying valid.
 */
#include "engine/renderer/web/frame_tree.h"

#include <vector>

#include "engine/base/logging.h"

namespace web {

// Climbs through the parents until one has a next sibling, and tests for `root` before looking
// sideways, so that root's own siblings stay out. With root A, its children B and C, and D under
// B, the order is A, B, D, C, then null.
Frame* NextFrameInPreOrder(Frame* frame, const Frame* root) {
  if (frame->first_child()) return frame->first_child();
  for (Frame* f = frame; f && f != root; f = f->parent()) {
    if (f->next_sibling()) return f->next_sibling();
  }
  return nullptr;
}

FrameTree::FrameTree(v8::Isolate* isolate) : isolate_(isolate) {}

FrameTree::~FrameTree() {
  while (!frames_.empty()) {
    // Each pass starts again from the map, since DestroyFrame erases entries and would leave a
    // kept iterator dangling.
    Frame* top = frames_.begin()->second->top();
    DestroyFrame(*top);
  }
}

Frame& FrameTree::Make(int routing_id, int frame_tree_node_id) {
  CHECK(!frames_.count(routing_id)) << "routing id " << routing_id << " is in use";
  auto frame = std::unique_ptr<Frame>(new Frame(isolate_, routing_id, frame_tree_node_id));
  Frame& made = *frame;
  made.tree_ = this;
  frames_.emplace(routing_id, std::move(frame));
  return made;
}

Frame& FrameTree::CreateTopFrame(int routing_id, int frame_tree_node_id, Frame* opener) {
  Frame& frame = Make(routing_id, frame_tree_node_id);
  frame.opener_ = opener;
  NotifyCreated(frame);
  return frame;
}

Frame& FrameTree::CreateChildFrame(Frame& parent, dom::Node* owner_element, int routing_id, int frame_tree_node_id,
                                   std::string_view name) {
  Frame& frame = Make(routing_id, frame_tree_node_id);
  frame.parent_ = &parent;
  frame.owner_element_ = owner_element;
  frame.name_ = std::string(name);
  frame.previous_sibling_ = parent.last_child_;
  if (parent.last_child_) {
    parent.last_child_->next_sibling_ = &frame;
  } else {
    parent.first_child_ = &frame;
  }
  parent.last_child_ = &frame;
  NotifyCreated(frame);
  return frame;
}

void FrameTree::NotifyCreated(Frame& frame) {
  for (FrameTreeObserver& observer : observers_) observer.OnFrameCreated(frame);
}

std::vector<Frame*> FrameTree::TopFrames() const {
  std::vector<Frame*> tops;
  for (const auto& [routing_id, frame] : frames_) {
    if (!frame->parent()) tops.push_back(frame.get());
  }
  return tops;
}

void FrameTree::DestroyFrame(Frame& frame) {
  // Deepest first: collect the subtree in pre-order and end it backwards. By routing id, because an observer
  // may destroy frames of the list inside its notices.
  std::vector<int> subtree;
  for (Frame* f = &frame; f; f = NextFrameInPreOrder(f, &frame)) subtree.push_back(f->routing_id());
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Frame* next = FromRoutingId(*it);
    // An id that no longer resolves was destroyed by an observer; a set flag means an outer
    // DestroyOne is still at work on that frame and will erase it itself.
    if (next && !next->being_destroyed_) DestroyOne(*next);
  }
}

void FrameTree::DestroyOne(Frame& frame) {
  frame.being_destroyed_ = true;
  frame.ReleaseScriptContexts();
  for (FrameObserver& observer : frame.observers_) observer.OnFrameDestroyed();
  for (auto& observer : frame.owned_observers_) frame.RemoveObserver(observer.get());
  frame.owned_observers_.clear();

  if (Frame* parent = frame.parent_) {
    if (frame.previous_sibling_) {
      frame.previous_sibling_->next_sibling_ = frame.next_sibling_;
    } else {
      parent->first_child_ = frame.next_sibling_;
    }
    if (frame.next_sibling_) {
      frame.next_sibling_->previous_sibling_ = frame.previous_sibling_;
    } else {
      parent->last_child_ = frame.previous_sibling_;
    }
  }
  // Children still here are being destroyed by an outer call that an observer's notice re-entered.
  for (Frame* child = frame.first_child_; child; child = child->next_sibling_) child->parent_ = nullptr;
  for (auto& [routing_id, other] : frames_) {
    if (other->opener_ == &frame) other->opener_ = nullptr;
  }
  // Deletes the frame, so `frame` dangles from here on; the links and openers that point to it
  // have to be cleared before.
  frames_.erase(frame.routing_id_);
}

Frame* FrameTree::FromRoutingId(int routing_id) const {
  auto it = frames_.find(routing_id);
  return it == frames_.end() ? nullptr : it->second.get();
}

Frame* FrameTree::FindByName(Frame& from, std::string_view name) const {
  if (name.empty()) return nullptr;
  Frame* top = from.top();
  for (Frame* f = top; f; f = NextFrameInPreOrder(f, top)) {
    if (f->name() == name) return f;
  }
  return nullptr;
}

}  // namespace web
