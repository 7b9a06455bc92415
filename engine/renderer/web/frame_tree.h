#pragma once

// The frames of one renderer process: their owner, their links and the lookups by routing id and by name.
//
//   web::FrameTree frames(isolate);
//   web::Frame& top = frames.CreateTopFrame(/*routing_id=*/1, /*frame_tree_node_id=*/1, /*opener=*/nullptr);
//   web::Frame& child = frames.CreateChildFrame(top, iframe_element, 2, 2, "inner");
//   frames.DestroyFrame(top);   // the child first, then the top frame
//
// Destroying a frame destroys its subtree, deepest frames first; for each frame its contexts are released
// (with their notices), every observer hears OnFrameDestroyed, the observers it owns are deleted, and the
// frame goes. A frame opened by a destroyed frame loses its opener. No walk recurses.

#include <v8.h>

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/checked_observer.h"
#include "engine/base/observer_list.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/page_workers.h"

namespace web {

// Hears of every frame the tree makes, once it is linked and before anyone else can reach it.
class FrameTreeObserver : public base::CheckedObserver {
 public:
  virtual void OnFrameCreated(Frame& frame) {}
};

class FrameTree {
 public:
  explicit FrameTree(v8::Isolate* isolate);
  FrameTree(const FrameTree&) = delete;
  FrameTree& operator=(const FrameTree&) = delete;
  // Destroys the frames that are left, top frames in the order they were made.
  ~FrameTree();

  // A routing id in use is a fault of the main process's numbering: the process stops.
  Frame& CreateTopFrame(int routing_id, int frame_tree_node_id, Frame* opener);
  Frame& CreateChildFrame(Frame& parent, dom::Node* owner_element, int routing_id, int frame_tree_node_id,
                          std::string_view name);
  void DestroyFrame(Frame& frame);

  void AddObserver(FrameTreeObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(FrameTreeObserver* observer) { observers_.RemoveObserver(observer); }

  Frame* FromRoutingId(int routing_id) const;
  // The frames without a parent, by routing id.
  std::vector<Frame*> TopFrames() const;
  // The first frame named `name` in `from`'s tree, in pre-order from its top; null when none.
  Frame* FindByName(Frame& from, std::string_view name) const;
  size_t size() const { return frames_.size(); }
  // The dedicated workers the frames started; they end with their frames and are joined with the tree.
  PageWorkers& workers() { return workers_; }

 private:
  Frame& Make(int routing_id, int frame_tree_node_id);
  void NotifyCreated(Frame& frame);
  void DestroyOne(Frame& frame);

  v8::Isolate* const isolate_;
  // Goes after the frames, whose ends terminated the workers it still waits for.
  PageWorkers workers_;
  std::map<int, std::unique_ptr<Frame>> frames_;
  base::ObserverList<FrameTreeObserver> observers_;
};

// The next frame after `frame` in pre-order, staying within `root`'s subtree.
Frame* NextFrameInPreOrder(Frame* frame, const Frame* root);

}  // namespace web
