#pragma once

// Loads an HTML document into a frame: commits it (contexts released, window cleared), builds its tree in
// document order, and runs each inline script in the main world as its element is complete, so that a
// script sees exactly the elements before it. An exception a script does not catch goes to the frame's
// client as an error message with its text, line and source URL. Sub-resources and child frames come from
// the document's host: a script with a src runs, in its place, what the host loaded for it (nothing when the
// host has nothing), and the host hears of each iframe once its element is complete.

#include <optional>
#include <string>
#include <string_view>

#include "engine/net/url.h"

namespace dom {
class Node;
}

namespace web {

class Frame;

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // The document element exists and the frame's observers heard of it; no page script has run yet.
  virtual void DidCreateDocumentElement(Frame& frame) {}
  virtual void DidFinishFrameOwner(Frame& frame, dom::Node& iframe) {}
  // An <embed> or <object> element with a type wants its plug-in.
  virtual void DidFinishPluginElement(Frame& frame, dom::Node& element) {}
  // The text of a script's src, or none when it could not be loaded.
  virtual std::optional<std::string> LoadScript(Frame& frame, const net::Url& url) { return std::nullopt; }
};

// `host` may be null.
void LoadHtmlDocument(Frame& frame, const net::Url& url, std::string_view html, DocumentHost* host = nullptr);

}  // namespace web
