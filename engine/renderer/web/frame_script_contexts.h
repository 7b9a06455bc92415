#pragma once

// The script contexts of one frame: at most one per world, made when first asked for, each with a global of
// its own, and released together when the frame's document goes.
//
//   web::FrameScriptContexts contexts(isolate, frame);
//   contexts.AddObserver(&observer);
//   v8::Local<v8::Context> main = contexts.ContextForWorld(web::kMainWorldId);   // created, then installed
//   contexts.ReleaseAll();                                                        // main world first
//
// Making a context tells every observer DidCreateScriptContext, then DidInstallConditionalFeatures, before
// ContextForWorld returns. An observer may ask for another world's context inside either notice: that context
// is made, and its two notices finish, inside the outer notice; asking again for the context being announced
// gives it back without a second notice. ReleaseAll tells WillReleaseScriptContext for the main world first,
// then the isolated worlds by ascending id; no context can be made while the release runs. The object may be
// destroyed inside any notice: the notices then stop.
//
// Each context carries its frame and its world id in embedder data slots below the ones Node reserves (32 and
// up), so that a Node environment can be made on any frame context. Each context keeps one wrapper per node
// it was asked for, the message ports made or received in it (closed when it is released) and its event loop
// (context_event_loop.h: its timers and callbacks go with it).
// Single-threaded: the isolate's thread, with the isolate entered and a handle scope open.

#include <v8.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/base/checked_observer.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/renderer/dom/node.h"
#include "engine/renderer/web/context_event_loop.h"
#include "engine/renderer/web/message_port.h"
#include "engine/renderer/web/node_wrapper_table.h"

namespace web {

class Frame;

class ScriptContextObserver : public base::CheckedObserver {
 public:
  virtual void DidCreateScriptContext(v8::Local<v8::Context> context, int world_id) {}
  virtual void DidInstallConditionalFeatures(v8::Local<v8::Context> context, int world_id) {}
  virtual void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) {}
};

class FrameScriptContexts {
 public:
  // The embedder data slots of every frame context.
  static constexpr int kOwnerSlot = 4;
  static constexpr int kWorldIdSlot = 5;

  // With a frame, every context gets the window's members before its notices (window_global.h).
  FrameScriptContexts(v8::Isolate* isolate, Frame* frame);
  FrameScriptContexts(const FrameScriptContexts&) = delete;
  FrameScriptContexts& operator=(const FrameScriptContexts&) = delete;
  // Detaches the contexts that are left, without notices: whoever owns the frame releases them first.
  ~FrameScriptContexts();

  void AddObserver(ScriptContextObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(ScriptContextObserver* observer) { observers_.RemoveObserver(observer); }

  Frame* frame() const { return frame_; }
  v8::Isolate* isolate() const { return isolate_; }

  // The world's context, made (with its notices) when there is none. Empty while the contexts are being
  // released, and when the object was destroyed inside the notices. `world_id` is never negative.
  v8::Local<v8::Context> ContextForWorld(int world_id);
  // The world's context if it was made, else empty.
  v8::Local<v8::Context> ExistingContext(int world_id) const;
  bool HasContext(int world_id) const { return contexts_.count(world_id) != 0; }
  // The worlds that have a context now, ascending.
  std::vector<int> WorldIds() const;

  // The node's one wrapper in the world's context (made with the context when there is none). Empty when no
  // context can be made now.
  v8::MaybeLocal<v8::Object> WrapperFor(int world_id, dom::Node& node);

  // Wrappers made before lead to no node afterwards.
  void ReleaseAll();

  // The contexts object and world of a context made here; null and -1 for any other context.
  static FrameScriptContexts* FromContext(v8::Local<v8::Context> context);
  static int WorldIdOf(v8::Local<v8::Context> context);
  // The message ports of a context made here; null for any other context, and once it is released.
  static ContextMessagePorts* PortsOf(v8::Local<v8::Context> context);
  // The node wrappers of a context made here; null for any other context, and once it is released.
  static NodeWrapperTable* WrappersOf(v8::Local<v8::Context> context);

 private:
  v8::Isolate* const isolate_;
  Frame* const frame_;
  struct WorldContext {
    v8::Global<v8::Context> context;
    NodeWrapperTable wrappers;
    ContextMessagePorts ports;
    std::unique_ptr<ContextEventLoop> event_loop;
  };
  void Detach(WorldContext& world);
  static WorldContext* WorldOf(v8::Local<v8::Context> context);

  std::map<int, WorldContext> contexts_;
  bool releasing_ = false;
  base::ObserverList<ScriptContextObserver> observers_;
  base::WeakPtrFactory<FrameScriptContexts> weak_factory_{this};
};

}  // namespace web
