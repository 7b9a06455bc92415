#pragma once

// What the renderer's two clients share: the frame services every frame gets, the world the runtime lives in
// for a frame, the choice of the frames that get the runtime at all, and the process-object properties both
// set. The frame's FrameScriptObserver tells the client of the script contexts that concern it
// (DidCreateScriptContext, WillReleaseScriptContext), which each client handles its own way.
//
// One client per renderer process (RendererClientCore::Get), made by the main delegate before the render thread
// starts. Renderer main thread only.

#include <v8.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/app/child_process_clients.h"
#include "src/renderer/structured_clone_codec.h"

namespace gin {
class PerIsolateData;
}

namespace dom {
class Node;
}

namespace net {
class Origin;
}

namespace web {
class Frame;
}

namespace renderer {

// Process-object properties set for a frame's context, and the hidden mark of a web-view element (recorded in
// docs/api.md).
inline constexpr char kIsMainFrameProperty[] = "isMainFrame";
inline constexpr char kContextIsolatedProperty[] = "contextIsolated";
inline constexpr char kContextIdProperty[] = "contextId";
inline constexpr char kWebViewMarkKey[] = "isWebView";
// The isolated API that the runtime's main-world script gets under context isolation: its two operations, the
// value the runtime's isolated-world code may leave for it (a hidden value of that world's global, copied into
// the main world under the same name), the script and its one parameter.
inline constexpr char kEmbedderElementNamesMethod[] = "allowEmbedderElementNamesDuring";
inline constexpr char kMarkAsWebViewMethod[] = "tagAsWebView";
inline constexpr char kMainWorldHostKey[] = "embeddedViewsHost";
inline constexpr char kMainWorldScriptId[] = "kestrane/js2c/main_world_init";
inline constexpr char kIsolatedApiParameter[] = "isolatedApi";
// The events of a frame's runtime on its process object, in both clients.
inline constexpr char kLoadedEvent[] = "loaded";
inline constexpr char kDocumentStartEvent[] = "document-start";
inline constexpr char kDocumentEndEvent[] = "document-end";
inline constexpr char kExitEvent[] = "exit";
// The switch whose value starts every context id of the process.
inline constexpr char kRendererClientIdSwitch[] = "renderer-client-id";
// What the render thread's start turns on in the engine (recorded in docs/api.md): the feature custom elements
// with the embedder's names need, the schemes whose documents other pages cannot display, and the host of the
// built-in developer-tools extension.
inline constexpr char kEmbedderElementsFeature[] = "EmbedderElementsScope";
inline constexpr char kBuiltinPageScheme[] = "builtin";
inline constexpr char kBuiltinPagesScheme[] = "builtin-pages";
inline constexpr char kBuiltinExtensionHost[] = "devtoolsfrontendbuiltinextension";

class RendererClientCore : public content::ContentRendererClient {
 public:
  RendererClientCore();
  RendererClientCore(const RendererClientCore&) = delete;
  RendererClientCore& operator=(const RendererClientCore&) = delete;
  ~RendererClientCore() override;

  // The process's client, or null.
  static RendererClientCore* Get();

  // content::ContentRendererClient: the engine's scheme registrations and features, and the script bindings'
  // per-isolate data on the renderer's isolate, which the engine owns and disposes: the data is told the isolate
  // is going when the render thread ends, while the isolate still works, and that it is gone when the client goes.
  void RenderThreadStarted() override;
  void RenderThreadWillEnd() override;
  // The frame's observer, then its frame services.
  void RenderFrameCreated(web::Frame& frame) override;
  // The built-in document viewer's elements are shown by an out-of-process container (at once in the
  // built-in extension's own frames); any other type asks the container manager with no plug-in.
  bool IsPluginHandledExternally(web::Frame& frame, const dom::Node& element, const net::Url& url,
                                 const std::string& mime_type) override;
  // The viewer's type gets the internal viewer; with the page's plug-ins off, every other type but the exempt one
  // gets nothing; the rest is the engine's.
  bool OverrideCreatePlugin(web::Frame& frame, const web::PluginParams& params,
                            std::unique_ptr<web::InternalViewerPlugin>* viewer) override;
  // The scriptable object of the container shown for `element` of `frame`; empty without one.
  static v8::Local<v8::Object> GetScriptableObject(web::Frame& frame, const dom::Node& element, v8::Isolate* isolate);

  // A context of the runtime's world of `frame` was made (the frame observer decided it concerns the client),
  // or is about to be released.
  virtual void DidCreateScriptContext(v8::Local<v8::Context> context, web::Frame& frame) = 0;
  virtual void WillReleaseScriptContext(v8::Local<v8::Context> context, web::Frame& frame) = 0;

  // The world the runtime's scripts use in `frame`: the isolated world under context isolation, else the main
  // world.
  static int RuntimeWorldId(const web::Frame& frame);
  // That world's context of `frame` when it exists, else empty.
  static v8::Local<v8::Context> GetContext(web::Frame& frame);
  // Frames of the two built-in schemes' documents, the top frame, and sub-frames of pages that allow the runtime
  // in them, except frames of web-view elements.
  static bool ShouldLoadScriptRuntime(web::Frame& frame);
  // Whether `origin` is the built-in developer-tools extension's.
  static bool IsBuiltinExtensionOrigin(const net::Origin& origin);
  // Whether the element holding `frame` carries the hidden web-view mark; never for a top frame.
  static bool IsWebViewFrame(web::Frame& frame);

  // Gives the main world of `frame` (under context isolation) what the runtime's code needs there and the page
  // must not have: runs the runtime's main-world script with the isolated API.
  void SetupMainWorldOverrides(v8::Local<v8::Context> main_world_context, web::Frame& frame);
  // Calls `function` in the creation context of `object` while custom elements may use the embedder's own names.
  static void RunWithEmbedderElementNames(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                          v8::Local<v8::Function> function);
  // Puts the hidden web-view mark on `element`. An element of a frame's document is marked in that frame's main
  // and isolated worlds both, since the frame it holds reads the mark in the world its runtime uses.
  static void MarkAsWebView(v8::Isolate* isolate, v8::Local<v8::Object> element);

  // Defines the read-only main-frame flag, context-isolation flag and a new context id on `process`.
  void BindProcess(v8::Isolate* isolate, v8::Local<v8::Object> process, web::Frame& frame);

 private:
  const std::string renderer_client_id_;
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
  uint64_t next_context_number_ = 0;
  // What the pages post on their ports, as the runtime clones values.
  StructuredCloneCodec message_codec_;
};

}  // namespace renderer
