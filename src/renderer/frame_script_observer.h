#pragma once

// Decides which of a frame's script contexts concern the renderer client and tells it of them: the runtime's
// world of a frame that may have the runtime (the isolated world under context isolation, else the main world;
// sub-frames only when the page allows the runtime in them, and not while they show the blank page). Under
// context isolation it makes the isolated world's context as soon as the main world's exists, then gives the
// main world the runtime's overrides (not in the frame of a web-view element); and it makes the main world's
// context for every new document, so that every page gets one.
//
// A frame opened by another frame that still shows its initial empty document with a URL other than the blank
// page waits: its contexts reach the client once a real document replaces that one.
//
// Owned by its frame; renderer main thread only.

#include <v8.h>

#include "engine/renderer/web/frame_observer.h"

namespace web {
class Frame;
}

namespace renderer {

class RendererClientCore;

// The human-readable name of the runtime's isolated world (recorded in docs/api.md).
inline constexpr char kIsolatedWorldName[] = "Kestrane isolated context";

class FrameScriptObserver : public web::FrameObserver {
 public:
  FrameScriptObserver(web::Frame& frame, RendererClientCore& client);
  FrameScriptObserver(const FrameScriptObserver&) = delete;
  FrameScriptObserver& operator=(const FrameScriptObserver&) = delete;
  ~FrameScriptObserver() override;

  // Whether a context of `world_id` is the one the client hears of.
  bool ShouldNotifyClient(int world_id) const;

  // web::FrameObserver:
  void DidClearWindowObject() override;
  void DidInstallConditionalFeatures(v8::Local<v8::Context> context, int world_id) override;
  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override;
  // The main process hears of each document's first layout with content.
  void DidMeaningfulLayout(MeaningfulLayout layout) override;

 private:
  bool RuntimeAllowedInFrame() const;
  void CreateIsolatedWorldContext();

  web::Frame& frame_;
  RendererClientCore& client_;
  bool delayed_setup_ = false;
};

}  // namespace renderer
