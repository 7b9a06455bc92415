/*
 * Builds, walks and takes apart a tree of frames in which nodes own their children and point back
 * to their parent. A node enters a process-wide id map on construction and leaves it as the last
 * step of its destructor body, so an id lookup gives a live node or null. Neither the map nor the
 * id counter has a lock.
 */
#include "engine/content/browser/frame_tree_node.h"

#include <algorithm>
#include <map>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"

namespace content {

namespace {

int g_next_frame_tree_node_id = 1;

std::map<int, FrameTreeNode*>& LiveNodes() {
  static base::NoDestructor<std::map<int, FrameTreeNode*>> nodes;
  return *nodes;
}

}  // namespace

FrameTreeNode::FrameTreeNode(FrameTreeNode* parent, std::string name)
    : id_(g_next_frame_tree_node_id++), parent_(parent), name_(std::move(name)) {
  LiveNodes().emplace(id_, this);
}

FrameTreeNode::~FrameTreeNode() {
  // Children first, deepest first, without recursing: take the subtree apart leaf by leaf.
  while (!children_.empty()) {
    // For R with children A and B, and C under B, the order is C, B, A. Each leaf has no children
    // left, so its own destructor skips this loop.
    FrameTreeNode* node = this;
    while (!node->children_.empty()) node = node->children_.back().get();
    std::unique_ptr<FrameTreeNode> leaf = std::move(node->parent_->children_.back());
    node->parent_->children_.pop_back();
    leaf.reset();
  }
  navigation_request_.reset();
  current_.reset();
  LiveNodes().erase(id_);
}

FrameTreeNode* FrameTreeNode::GloballyFindByID(int id) {
  auto found = LiveNodes().find(id);
  return found == LiveNodes().end() ? nullptr : found->second;
}

FrameTreeNode* FrameTreeNode::AddChild(std::string name) {
  children_.push_back(std::make_unique<FrameTreeNode>(this, std::move(name)));
  return children_.back().get();
}

std::unique_ptr<FrameTreeNode> FrameTreeNode::RemoveChild(FrameTreeNode* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  CHECK(it != children_.end()) << "not a child of this node";
  std::unique_ptr<FrameTreeNode> taken = std::move(*it);
  children_.erase(it);
  return taken;
}

std::unique_ptr<RenderFrameHostImpl> FrameTreeNode::SetCurrentFrameHost(std::unique_ptr<RenderFrameHostImpl> host) {
  std::swap(current_, host);
  return host;
}

// With A and B under R and A1 under A, the walk from R is A, A1, B, null; with A as `root`, A1
// gives null.
FrameTreeNode* FrameTreeNode::NextInPreOrder(const FrameTreeNode* root) const {
  if (!children_.empty()) return children_.front().get();
  const FrameTreeNode* node = this;
  while (node != root && node->parent_) {
    const auto& siblings = node->parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == node; });
    if (++it != siblings.end()) return it->get();
    node = node->parent_;
  }
  return nullptr;
}

}  // namespace content
