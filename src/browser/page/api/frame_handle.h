#pragma once

// The main process's script object for one frame of a page (class `FrameHandle`). It stands for a node of
// the page's frame tree, not for one engine frame: when a navigation moves the frame to another renderer, the
// handle follows the node's new engine frame, so a script keeps one handle per frame position for as long as
// the position exists. It answers questions about the frame, runs script in it, reloads it and sends it
// messages over the frame's renderer interface (page_ipc::RendererApi).
//
//   auto [object, handle] = api::FrameHandle::FromOrCreate(isolate, engine_frame);   // found or made
//   api::FrameHandle::FromRenderFrameHost(engine_frame);                              // found, or null
//
// One process-wide registry keyed by the frame-tree-node id finds the handles; the page drives their life
// from its observer of the engine page (web_page_frames.cc):
//
//   live       an engine frame is set; the handle is registered and holds its own script object
//   disposed   the engine frame was deleted (a handle that moved on to a newer frame is left alone); every
//              member but `treeNodeId` throws the disposed-frame Error, `runScript` rejects with it
//   destroyed  the tree node went: the handle left the registry and no longer holds its script object, which
//              may then be collected (the native handle goes with it)
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <utility>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/gin/wrapper_info.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/remote.h"
#include "src/binding/call_arguments.h"
#include "src/binding/script_wrapper_base.h"
#include "src/common/page_ipc/renderer_api.h"

namespace api {

// The script-visible names (docs/api.md).
inline constexpr char kFrameHandleClassName[] = "FrameHandle";
inline constexpr char kGetFrameFunctionName[] = "getFrame";
inline constexpr char kFindFrameFunctionName[] = "findFrame";
inline constexpr char kDocumentReadyEvent[] = "document-ready";
inline constexpr char kFrameDisposedMessage[] = "The frame behind this handle has been disposed";
inline constexpr char kUserGestureArgumentMessage[] = "The user-gesture argument must be a boolean";
inline constexpr char kMessageNotCloneableMessage[] = "The message could not be cloned";
inline constexpr char kFrameTransferListMessage[] = "The transfer list must be an array of message ports";
// The page visibility texts: shown, then both hidden states.
inline constexpr char kVisibilityShown[] = "shown";
inline constexpr char kVisibilityHidden[] = "hidden";

void InitializeFrameHandleModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context, void* priv);

class FrameHandle : public binding::ScriptWrapperBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The registered handle of that tree node, or null.
  static FrameHandle* FromFrameTreeNodeId(int32_t frame_tree_node_id);
  // The handle of the frame's tree node; null for a null frame and for a frame that has left its node.
  static FrameHandle* FromRenderFrameHost(content::RenderFrameHost* frame);
  // The frame's handle with its script object, made when none is registered; (empty, null) for a null frame
  // and when no script object can be made.
  static std::pair<v8::Local<v8::Object>, FrameHandle*> FromOrCreate(v8::Isolate* isolate,
                                                                     content::RenderFrameHost* frame);

  // The class's template, made once per isolate; calling its function makes no handle.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  FrameHandle(const FrameHandle&) = delete;
  FrameHandle& operator=(const FrameHandle&) = delete;
  ~FrameHandle() override;

  // What the page tells the handle (see the life cycle above).
  void MarkRenderFrameDisposed();
  void UpdateRenderFrameHost(content::RenderFrameHost* frame);
  void Destroyed();
  // Emits the document-ready event.
  void DOMContentLoaded();
  // Binds the renderer interface when it is not bound, and hands its other end to the frame once the frame's
  // renderer has made it; messages sent before then wait on the bound end.
  void GetRendererApi();

  int32_t frame_tree_node_id() const { return frame_tree_node_id_; }
  // The node's current engine frame; null while disposed, and once that frame has gone without a notice.
  content::RenderFrameHost* render_frame_host() const;
  bool is_disposed() const { return disposed_; }
  // Whether the handle follows `frame` now (it may have moved on to a newer frame of its node).
  bool IsCurrentFrame(const content::RenderFrameHost* frame) const { return !disposed_ && render_frame_host_ == frame; }

 private:
  FrameHandle(v8::Isolate* isolate, content::RenderFrameHost* frame);

  // Emits `name` with a fresh event object; true when a listener prevented the default.
  bool Emit(const char* name);

  // The members, in binding order.
  v8::Local<v8::Promise> RunScript(binding::CallArguments* args);
  bool Refresh(binding::CallArguments* args);
  void SendMessage(binding::CallArguments* args);
  void PostWithPorts(binding::CallArguments* args);
  int32_t GetTreeNodeId() { return frame_tree_node_id_; }
  v8::Local<v8::Value> GetName(binding::CallArguments* args);
  v8::Local<v8::Value> GetSystemPid(binding::CallArguments* args);
  v8::Local<v8::Value> GetChildProcessId(binding::CallArguments* args);
  v8::Local<v8::Value> GetFrameRoutingId(binding::CallArguments* args);
  v8::Local<v8::Value> GetDocumentUrl(binding::CallArguments* args);
  v8::Local<v8::Value> GetSecurityOrigin(binding::CallArguments* args);
  v8::Local<v8::Value> GetPageVisibility(binding::CallArguments* args);
  v8::Local<v8::Value> GetRootFrame(binding::CallArguments* args);
  v8::Local<v8::Value> GetParentFrame(binding::CallArguments* args);
  v8::Local<v8::Value> GetChildFrames(binding::CallArguments* args);
  v8::Local<v8::Value> GetSubtreeFrames(binding::CallArguments* args);

  // The engine frame, or null with the disposed-frame Error thrown.
  content::RenderFrameHost* LiveFrameOrThrow(binding::CallArguments* args);
  void OnRendererApiDisconnected();

  v8::Isolate* const isolate_;
  v8::Global<v8::Object> self_;
  ipc::Remote<page_ipc::RendererApi> renderer_api_;
  ipc::PendingReceiver<page_ipc::RendererApi> renderer_end_;
  const int32_t frame_tree_node_id_;
  content::RenderFrameHost* render_frame_host_;
  bool disposed_ = false;
  base::WeakPtrFactory<FrameHandle> weak_factory_{this};
};

}  // namespace api
