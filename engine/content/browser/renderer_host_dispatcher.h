#pragma once

// The main process's receiver of one renderer's notices: each goes to the page of the frame it names. A
// notice naming a frame the renderer does not have, or a URL that does not parse, ends the renderer.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/common/renderer_interfaces.h"
#include "engine/ipc/receiver.h"
#include "engine/net/url.h"

namespace content {

class FileSystemAccessHost;
class RenderFrameHostImpl;
class RenderProcessHost;

class RendererHostDispatcher : public RendererHost {
 public:
  explicit RendererHostDispatcher(RenderProcessHost* process);
  RendererHostDispatcher(const RendererHostDispatcher&) = delete;
  RendererHostDispatcher& operator=(const RendererHostDispatcher&) = delete;
  ~RendererHostDispatcher() override;

  ipc::PendingRemote<RendererHost> BindNewPipeAndPassRemote();
  // The renderer went: nothing more is heard from it.
  void Reset() { receiver_.reset(); }
  // While paused, notices wait in the pipe in order (a load the renderer asked for is under way).
  void Pause();
  void Resume();

  // RendererHost:
  void CreateChildFrame(int32_t parent_routing_id, std::string name,
                        base::OnceCallback<void(int32_t, int32_t)> reply) override;
  void BeginNavigation(int32_t routing_id, std::string url) override;
  void DidCommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url) override;
  void DidCommitSameDocumentNavigation(int32_t routing_id, std::string url) override;
  void GoToHistoryOffset(int32_t routing_id, int32_t offset) override;
  void GetHistoryLength(int32_t routing_id, base::OnceCallback<void(int32_t)> reply) override;
  // A ws: or wss: URL; the browser client may take the connection, else the engine's bridge does.
  void ConnectWebSocket(int32_t routing_id, std::string url, std::vector<std::string> protocols,
                        ipc::PendingReceiver<WebSocketHost> host,
                        ipc::PendingRemote<WebSocketPageClient> client) override;
  void DOMContentLoaded(int32_t routing_id) override;
  void DidFinishLoad(int32_t routing_id) override;
  void TitleChanged(int32_t routing_id, std::u16string title) override;
  void DidChangeThemeColor(int32_t routing_id, std::optional<uint32_t> color) override;
  void UpdateFaviconUrls(int32_t routing_id, std::vector<std::string> icon_urls) override;
  void FrameDetached(int32_t routing_id) override;
  void DidAddConsoleMessage(int32_t routing_id, int32_t level, std::u16string message, int32_t line,
                            std::u16string source_url) override;
  void LoadSubresource(int32_t routing_id, std::string url,
                       base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) override;
  void FetchResource(int32_t routing_id, std::string method, std::string url, std::vector<std::string> headers,
                     std::vector<uint8_t> body,
                     base::OnceCallback<void(int32_t, int32_t, std::string, std::vector<std::string>, std::string,
                                             std::vector<uint8_t>)>
                         reply) override;
  void LoadWorkerScript(int32_t routing_id, std::string url,
                        base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) override;
  void RunJavaScriptDialog(int32_t routing_id, int32_t type, std::u16string message, std::u16string default_prompt,
                           base::OnceCallback<void(bool, std::u16string)> reply) override;
  void OpenWindow(int32_t routing_id, std::string url, std::string frame_name, std::string features, bool user_gesture,
                  base::OnceCallback<void(int32_t, int32_t)> reply) override;
  void CloseWindow(int32_t routing_id) override;
  void BeforeUnloadListenersChanged(int32_t routing_id, bool present) override;
  void RequestWindowBounds(int32_t routing_id, std::optional<int32_t> x, std::optional<int32_t> y,
                           std::optional<int32_t> width, std::optional<int32_t> height) override;
  void EnterFullscreen(int32_t routing_id) override;
  void ExitFullscreen(int32_t routing_id) override;
  void RequestPointerLock(int32_t routing_id, bool user_gesture, base::OnceCallback<void(int32_t)> reply) override;
  void UnlockPointer(int32_t routing_id) override;
  void RequestKeyboardLock(int32_t routing_id, bool esc_key_locked, base::OnceCallback<void(bool)> reply) override;
  void CancelKeyboardLock(int32_t routing_id) override;
  void RequestMediaAccess(int32_t routing_id, bool audio, bool video,
                          base::OnceCallback<void(int32_t, std::vector<std::string>)> reply) override;
  void RequestShare(int32_t routing_id, std::string title, std::string text, std::string url,
                    base::OnceCallback<void(bool)> reply) override;
  void RequestNotificationPermission(int32_t routing_id, base::OnceCallback<void(bool)> reply) override;
  void QueryPermission(int32_t routing_id, int32_t type, base::OnceCallback<void(int32_t)> reply) override;
  void EnumerateMediaDevices(int32_t routing_id, base::OnceCallback<void(std::vector<std::string>)> reply) override;
  void ShowFileSystemPicker(
      int32_t routing_id, int32_t kind, std::string id, bool multiple,
      base::OnceCallback<void(bool, std::vector<int32_t>, std::vector<std::string>)> reply) override;
  void FileSystemPermission(int32_t routing_id, int32_t handle, bool write, bool request,
                            base::OnceCallback<void(int32_t)> reply) override;
  void GetFileSystemChild(int32_t routing_id, int32_t directory_handle, std::string name, bool directory,
                          base::OnceCallback<void(int32_t, int32_t)> reply) override;

 private:
  // The live frame of this renderer with `routing_id`; null (and the renderer ended) when there is none.
  RenderFrameHostImpl* FrameOrBadMessage(int32_t routing_id, const char* notice);
  // A URL the renderer sent; invalid (and the renderer ended) when it does not parse.
  bool ParseUrlOrBadMessage(const std::string& spec, net::Url* url, const char* notice);
  // Made on first use.
  FileSystemAccessHost& file_system_access();

  RenderProcessHost* const process_;
  ipc::Receiver<RendererHost> receiver_{this};
  int pause_count_ = 0;
  // The files and folders of the renderer's documents.
  std::unique_ptr<FileSystemAccessHost> file_system_access_;
};

}  // namespace content
