#pragma once

// The embedder's clients of the engine's child processes. The engine asks the main delegate for the one of
// the process type it runs and holds it without owning it; what the engine asks of them grows with the
// child mains.

#include <v8.h>

#include <memory>
#include <string>

#include "engine/content/child/child_process_main.h"
#include "engine/net/url.h"
#include "engine/renderer/web/document_plugins.h"

namespace dom {
class Node;
}

namespace web {
class Frame;
}

namespace content {

// What the renderer child tells its embedder, on the render thread, in this order for a frame: made (before
// its first document), its script contexts through the observers the client adds to it, then per document
// the document-start hook (the document element exists, no page script has run), the document-end hook (the
// document is parsed, before DOMContentLoaded) and the document-idle hook (the document has loaded).
class ContentRendererClient {
 public:
  virtual ~ContentRendererClient() = default;
  // The render thread runs: its isolate exists and is entered, no frame exists yet.
  virtual void RenderThreadStarted() {}
  virtual void RenderFrameCreated(web::Frame& frame) {}
  virtual void RunScriptsAtDocumentStart(web::Frame& frame) {}
  virtual void RunScriptsAtDocumentEnd(web::Frame& frame) {}
  virtual void RunScriptsAtDocumentIdle(web::Frame& frame) {}
  // An <embed> or <object> element of `frame` wants a plug-in. First: whether an out-of-process container shows
  // it instead (the client asks the frame's container manager, `frame.plugins()`). Else: handled when the client
  // decided, with `viewer` what it made (null: the element gets nothing); not handled leaves it to the engine.
  virtual bool IsPluginHandledExternally(web::Frame& frame, const dom::Node& element, const net::Url& url,
                                         const std::string& mime_type) {
    return false;
  }
  virtual bool OverrideCreatePlugin(web::Frame& frame, const web::PluginParams& params,
                                    std::unique_ptr<web::InternalViewerPlugin>* viewer) {
    return false;
  }
  // A dedicated worker's context, on the worker's own thread: it exists and the worker's script is about to run;
  // later it is about to go (it still runs script). Every worker that heard the first hears the second, before
  // the renderer's end.
  virtual void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) {}
  virtual void WillDestroyWorkerContext(v8::Local<v8::Context> context) {}
  // Every frame has gone; the isolate is still entered and is disposed right after.
  virtual void RenderThreadWillEnd() {}
};

class ContentUtilityClient {
 public:
  virtual ~ContentUtilityClient() = default;
  // The services the utility process offers the main process, by interface name, run on its main thread.
  virtual void RegisterMainThreadServices(ChildServices* services) {}
};

// The GPU process's client. It keeps no state: the engine asks it only for fixed answers.
class ContentGpuClient {
 public:
  virtual ~ContentGpuClient() = default;
};

}  // namespace content
