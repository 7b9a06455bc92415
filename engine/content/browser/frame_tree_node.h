#pragma once

// One node of a page's frame tree: a frame-tree-node id that stays while the node does, its place in the
// tree, its name, the host that serves it now and the navigation under way in it. The page owns the root;
// every node owns its children.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/browser/navigation_request.h"
#include "engine/content/browser/render_frame_host_impl.h"

namespace content {

class FrameTreeNode {
 public:
  FrameTreeNode(FrameTreeNode* parent, std::string name);
  FrameTreeNode(const FrameTreeNode&) = delete;
  FrameTreeNode& operator=(const FrameTreeNode&) = delete;
  ~FrameTreeNode();

  // The node with `id`, or null.
  static FrameTreeNode* GloballyFindByID(int id);

  int frame_tree_node_id() const { return id_; }
  FrameTreeNode* parent() const { return parent_; }
  bool IsMainFrame() const { return parent_ == nullptr; }
  const std::vector<std::unique_ptr<FrameTreeNode>>& children() const { return children_; }
  FrameTreeNode* AddChild(std::string name);
  // Takes the child out of the tree; the caller destroys it.
  std::unique_ptr<FrameTreeNode> RemoveChild(FrameTreeNode* child);

  const std::string& name() const { return name_; }
  RenderFrameHostImpl* current_frame_host() const { return current_.get(); }
  // Puts `host` in; gives the host it replaced.
  std::unique_ptr<RenderFrameHostImpl> SetCurrentFrameHost(std::unique_ptr<RenderFrameHostImpl> host);

  NavigationRequest* navigation_request() const { return navigation_request_.get(); }
  void set_navigation_request(std::unique_ptr<NavigationRequest> request) { navigation_request_ = std::move(request); }
  std::unique_ptr<NavigationRequest> TakeNavigationRequest() { return std::move(navigation_request_); }

  // The next node after this one in pre-order, staying within `root`'s subtree.
  FrameTreeNode* NextInPreOrder(const FrameTreeNode* root) const;

 private:
  const int id_;
  FrameTreeNode* const parent_;
  const std::string name_;
  std::vector<std::unique_ptr<FrameTreeNode>> children_;
  std::unique_ptr<RenderFrameHostImpl> current_;
  std::unique_ptr<NavigationRequest> navigation_request_;
};

}  // namespace content
