#pragma once

// One frame of the renderer: its place in the frame tree, its identity towards the main process, its
// document with its URL and origin, and its script contexts.
//
// Frames are made and destroyed by the process's FrameTree, which owns them; a frame's links (parent,
// children, siblings, opener, top) are plain pointers kept true by the tree. A frame starts on an initial
// empty document ("about:blank", an opaque origin). CommitDocument replaces the document: every context is
// released (with its notices, the main world first), the new document installed, then the observers hear
// DidClearWindowObject.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/net/origin.h"
#include "engine/net/url.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_observer.h"
#include "engine/renderer/web/frame_script_contexts.h"

namespace web {

class FrameTree;

class Frame {
 public:
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame();

  // Unique in the process; given by the main process, which also numbers the frame's node in its own tree.
  int routing_id() const { return routing_id_; }
  int frame_tree_node_id() const { return frame_tree_node_id_; }

  Frame* parent() const { return parent_; }
  Frame* first_child() const { return first_child_; }
  Frame* next_sibling() const { return next_sibling_; }
  Frame* previous_sibling_for_testing() const { return previous_sibling_; }
  Frame* opener() const { return opener_; }
  Frame* top();
  // The iframe element of the parent's document that holds this frame; null for a top frame.
  dom::Node* owner_element() const { return owner_element_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  // Frames are local; a test may mark one remote, as if it lived in another process.
  bool is_local() const { return is_local_; }
  void MarkRemoteForTesting() { is_local_ = false; }

  const net::Url& url() const { return url_; }
  const net::Origin& origin() const { return origin_; }
  bool shows_initial_empty_document() const { return shows_initial_empty_document_; }
  dom::Document& document() { return *document_; }
  FrameScriptContexts& script_contexts() { return script_contexts_; }
  // Null until set; the client outlives the frame.
  FrameClient* client() const { return client_; }
  void set_client(FrameClient* client) { client_ = client; }

  // Observers hear the frame's notices, its contexts' among them, in the order they were added.
  void AddObserver(FrameObserver* observer);
  void RemoveObserver(FrameObserver* observer);
  // An observer that lives as long as the frame: deleted after the frame-destroyed notice.
  void AddOwnedObserver(std::unique_ptr<FrameObserver> observer);

  void CommitDocument(const net::Url& url);
  void NotifyDocumentElementCreated();

 private:
  friend class FrameTree;
  Frame(v8::Isolate* isolate, int routing_id, int frame_tree_node_id);
  void ReleaseScriptContexts();

  const int routing_id_;
  const int frame_tree_node_id_;
  Frame* parent_ = nullptr;
  Frame* first_child_ = nullptr;
  Frame* last_child_ = nullptr;
  Frame* next_sibling_ = nullptr;
  Frame* previous_sibling_ = nullptr;
  Frame* opener_ = nullptr;
  dom::Node* owner_element_ = nullptr;
  std::string name_;
  bool is_local_ = true;
  bool being_destroyed_ = false;
  FrameClient* client_ = nullptr;
  net::Url url_;
  net::Origin origin_;
  bool shows_initial_empty_document_ = true;
  std::unique_ptr<dom::Document> document_;
  FrameScriptContexts script_contexts_;
  base::ObserverList<FrameObserver> observers_;
  std::vector<std::unique_ptr<FrameObserver>> owned_observers_;
};

}  // namespace web
