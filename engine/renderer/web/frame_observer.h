#pragma once

// Hears what happens to one frame: its script contexts (created, installed, about to be released), its
// window object cleared for a new document, its document element made, and its end.

#include "engine/renderer/web/frame_script_contexts.h"

namespace web {

class FrameObserver : public ScriptContextObserver {
 public:
  // A new document was installed; no script context of the frame exists at this moment.
  virtual void DidClearWindowObject() {}
  virtual void DidCreateDocumentElement() {}
  // The frame's contexts were released; the frame is deleted right after every observer heard this.
  virtual void OnFrameDestroyed() {}
};

}  // namespace web
