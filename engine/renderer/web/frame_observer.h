#pragma once

// Hears what happens to one frame: its script contexts (created, installed, about to be released), its
// window object cleared for a new document, its document element made, the focus moving in its document, its
// layouts, the main process's requests for its interfaces, and its end.

#include <cstdint>
#include <string>

#include "engine/ipc/connection.h"
#include "engine/renderer/web/frame_script_contexts.h"

namespace dom {
class Node;
}

namespace web {

class FrameObserver : public ScriptContextObserver {
 public:
  // A new document was installed; no script context of the frame exists at this moment.
  virtual void DidClearWindowObject() {}
  virtual void DidCreateDocumentElement() {}
  // The focus moved to `element` of the document (null: to nothing).
  virtual void FocusedElementChanged(dom::Node* element) {}
  // A focus change the user made is over, whether or not the focus moved.
  virtual void DidCompleteFocusChange() {}
  // The document was laid out: with content for the first time, once parsed, once loaded. This renderer lays
  // out nothing: the first comes once the parsed document's body holds an element or text, the others with
  // parsing and loading.
  enum class MeaningfulLayout { kFirstNonEmpty = 0, kFinishedParsing = 1, kFinishedLoading = 2 };
  virtual void DidMeaningfulLayout(MeaningfulLayout layout) {}
  // The frame's contexts were released; the frame is deleted right after every observer heard this.
  virtual void OnFrameDestroyed() {}
  // The main process asks the frame for the interface `name` on `endpoint` of `connection`: true when this
  // observer took it (ipc::TakeReceiver); the first observer that does serves it.
  virtual bool OnAssociatedInterfaceRequest(const std::string& name, ipc::Connection& connection, uint32_t endpoint) {
    return false;
  }
};

}  // namespace web
