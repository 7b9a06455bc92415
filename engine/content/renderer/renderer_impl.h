#pragma once

// The renderer child's side of its two pipes: it makes the frames the main process asks for, commits and
// parses their documents, runs their scripts and tells the main process what happened, in order.

#include <v8.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/common/renderer_interfaces.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/web/document_loader.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/worker_context_client.h"

namespace content {

class ContentRendererClient;

class RendererImpl : public RendererControl, public web::FrameClient, public web::DocumentHost {
 public:
  // `isolate` is entered and locked on this thread for the object's life; `connection` (the channel to the
  // main process) and `client` (the embedder's, may be null) outlive the object.
  RendererImpl(v8::Isolate* isolate, ipc::Connection* connection, ContentRendererClient* client);
  RendererImpl(const RendererImpl&) = delete;
  RendererImpl& operator=(const RendererImpl&) = delete;
  ~RendererImpl() override;

  void Bind(ipc::PendingReceiver<RendererControl> receiver);
  web::FrameTree& frames() { return frames_; }
  // The engine settings the main process wrote for the frame (JSON text); null for a frame it did not make.
  const std::string* SettingsJsonOf(int routing_id) const;
  const std::string& renderer_preferences_json() const { return renderer_preferences_json_; }
  // The pipe of the renderer's notices, for tests that send what a renderer should not; null before Init.
  RendererHost* host_for_testing() { return host_.is_bound() ? host_.get() : nullptr; }
  // A bind request of the main process for an interface of the frame `routing_id`: false when the frame is
  // unknown or none of its observers serves the interface.
  bool BindFrameInterface(uint32_t routing_id, const std::string& name, ipc::Connection& connection, uint32_t endpoint);

  // RendererControl:
  void Init(ipc::PendingRemote<RendererHost> host, std::string renderer_preferences_json) override;
  void CreateFrame(int32_t routing_id, int32_t frame_tree_node_id, std::optional<int32_t> parent_routing_id,
                   std::optional<int32_t> opener_routing_id, std::string name, std::string settings_json) override;
  void CommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url, std::string mime_type,
                        std::vector<uint8_t> body, bool is_error_page) override;
  void DeleteFrame(int32_t routing_id) override;
  void UpdateSettings(int32_t routing_id, std::string settings_json) override;
  void UpdateRendererPreferences(std::string renderer_preferences_json) override;
  void ExecuteScript(int32_t routing_id, int32_t world_id, std::u16string code, bool has_user_gesture,
                     bool wait_for_promise, base::OnceCallback<void(bool, std::string)> reply) override;
  void DispatchBeforeUnload(int32_t routing_id, base::OnceCallback<void(bool)> reply) override;
  void GetDocumentContent(int32_t routing_id, base::OnceCallback<void(std::string)> reply) override;
  void DispatchAgentMessage(int32_t routing_id, std::string message,
                            base::OnceCallback<void(std::string)> reply) override;
  void DispatchKeyEvent(int32_t routing_id, std::string type, std::string key, std::string code, int32_t modifiers,
                        base::OnceCallback<void(bool)> reply) override;
  void DispatchMouseEvent(int32_t routing_id, std::string type, double x, double y, int32_t button, int32_t click_count,
                          int32_t modifiers, int32_t viewport_width, int32_t viewport_height) override;
  void FindText(int32_t routing_id, std::u16string text, bool match_case,
                base::OnceCallback<void(int32_t)> reply) override;
  void CrashProcess(int32_t exit_code) override;
  void CommitSameDocumentNavigation(int32_t routing_id, std::string url) override;
  // (renderer_impl_page_requests.cc)
  void UpdateVisualProperties(int32_t routing_id, bool is_fullscreen, int32_t width, int32_t height,
                              double device_scale) override;
  void SetPageHidden(int32_t routing_id, bool hidden) override;
  void SerializeDocument(int32_t routing_id, std::vector<std::string> link_urls, std::vector<std::string> local_links,
                         base::OnceCallback<void(std::string)> reply) override;
  void ListDocumentResources(int32_t routing_id, base::OnceCallback<void(std::vector<std::string>)> reply) override;

  // web::FrameClient:
  void DidAddConsoleMessage(web::Frame& frame, web::ConsoleLevel level, const std::string& text, int line,
                            const std::string& source_url) override;
  ipc::Connection* BrowserConnection() override { return connection_; }
  std::pair<bool, std::string> RunModalDialog(web::Frame& frame, DialogType type, const std::string& message,
                                              const std::string& default_prompt) override;
  web::Frame* OpenWindow(web::Frame& opener, const std::string& url, const std::string& name,
                         const std::string& features) override;
  void CloseWindow(web::Frame& frame) override;
  void RequestWindowBounds(web::Frame& frame, std::optional<std::pair<int, int>> position,
                           std::optional<std::pair<int, int>> size) override;
  void DidNavigateWithinDocument(web::Frame& frame) override;
  void DidChangeTitle(web::Frame& frame) override;
  void BeginNavigation(web::Frame& frame, const net::Url& url) override;
  void GoToHistoryOffset(web::Frame& frame, int offset) override;
  int HistoryLength(web::Frame& frame) override;
  std::string UserAgent() override { return RendererPreference("user_agent"); }
  std::string AcceptLanguages() override { return RendererPreference("accept_languages"); }
  void BeforeUnloadListenersChanged(web::Frame& frame, bool present) override;
  void DidInsertFrameOwner(web::Frame& frame, dom::Node& iframe) override;
  void DetachFrame(web::Frame& child) override;
  std::optional<std::string> LoadWorkerScript(web::Frame& frame, const net::Url& url) override;
  void FetchResource(web::Frame& frame, web::ResourceFetchRequest request, web::ResourceFetchCallback done) override;
  void DidFinishLoadsDelayingLoad(web::Frame& frame) override;
  std::optional<gfx::Bitmap> DecodeImage(const std::vector<uint8_t>& bytes) override;
  web::WorkerContextClient* worker_context_client() override { return &worker_notices_; }
  // (renderer_impl_page_requests.cc)
  void RequestFullscreen(web::Frame& frame) override;
  void ExitFullscreen(web::Frame& frame) override;
  LockAnswer RequestPointerLock(web::Frame& frame) override;
  void UnlockPointer(web::Frame& frame) override;
  LockAnswer RequestKeyboardLock(web::Frame& frame, bool esc_key_locked) override;
  void CancelKeyboardLock(web::Frame& frame) override;
  MediaAnswer RequestMediaAccess(web::Frame& frame, bool audio, bool video) override;
  bool RequestShare(web::Frame& frame, const ShareData& data) override;

  // web::DocumentHost:
  void DidCreateDocumentElement(web::Frame& frame) override;
  void DidFinishFrameOwner(web::Frame& frame, dom::Node& iframe) override;
  void DidFinishPluginElement(web::Frame& frame, dom::Node& element) override;
  std::optional<std::string> LoadScript(web::Frame& frame, const net::Url& url) override;

 private:
  // Per frame: its document is parsed and every child frame has loaded, so its load event may fire.
  struct LoadState {
    bool parsed = false;
    bool loaded = false;
  };
  void MaybeFinishLoad(web::Frame* frame);
  // A text of the renderer preferences the main process sent last; "" when it sent none.
  std::string RendererPreference(std::string_view key) const;
  // The frame and its subtree begin animation frames, or stop (renderer_impl_page_requests.cc).
  void SetFramesVisible(web::Frame& root, bool visible);
  // Every frame made here: it reports to this object, then the client hears of it.
  void DidCreateFrame(web::Frame& frame, const web::FrameSettings& settings);
  // Tells the main world's listeners of `type`, when the frame's main world has a context.
  bool DispatchMainWorldEvent(web::Frame& frame, const std::string& type,
                              const std::vector<std::pair<std::string, std::string>>& properties = {});
  // Script executions waiting for a promise end empty when their frame goes.
  void FailExecutionsOf(int routing_id);
  // The frame and its subtree are about to go: their executions fail and their load states are dropped.
  void ForgetFrames(web::Frame& root);
  // Tells the media query lists of every world of the frame what the frame's new media answers them.
  void EvaluateMediaQueries(int32_t routing_id);

  // The embedder's client hears of the workers' contexts on the workers' threads.
  class WorkerNotices : public web::WorkerContextClient {
   public:
    explicit WorkerNotices(ContentRendererClient* client) : client_(client) {}
    void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) override;
    void WillDestroyWorkerContext(v8::Local<v8::Context> context) override;

   private:
    ContentRendererClient* const client_;
  };

  v8::Isolate* const isolate_;
  ipc::Connection* const connection_;
  ContentRendererClient* const client_;
  // Outlives the frames, whose workers are joined with them.
  WorkerNotices worker_notices_{client_};
  web::FrameTree frames_;
  ipc::Receiver<RendererControl> receiver_{this};
  ipc::Remote<RendererHost> host_;
  std::map<int, LoadState> load_states_;
  // Per frame the settings text the main process sent for it last (none for frames this renderer made).
  std::map<int, std::string> settings_;
  std::string renderer_preferences_json_;
  int next_execution_id_ = 1;
  // The pending executions by id, with the routing id of their frame.
  std::map<int, std::pair<int, base::OnceCallback<void(bool, std::string)>>> pending_executions_;
  base::WeakPtrFactory<RendererImpl> weak_factory_{this};

  friend class ExecutionSettler;
};

}  // namespace content
