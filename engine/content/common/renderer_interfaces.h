#pragma once

// The two pipes between the main process and a renderer, bound when the renderer starts: the main process
// calls the renderer through RendererControl, the renderer tells the main process what happened through
// RendererHost. Each is one pipe, so its calls keep their order; both travel on the renderer's one channel.
//
// Frames are named by routing ids the main process gives. The renderer is not trusted: a routing id it names
// must be one of its own frames, and a URL it sends must parse; otherwise the main process ends it.
//
// Engine settings and preferences travel as JSON text of a dictionary; a script's completion value as JSON
// text too ("" for none).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/content/common/web_socket_interfaces.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"

namespace content {

class RendererHost;

class RendererControl {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.content.RendererControl";
  virtual ~RendererControl() = default;

  // The renderer's pipe back; the first call.
  virtual void Init(ipc::PendingRemote<RendererHost> host, std::string renderer_preferences_json) = 0;
  // A frame the main process made: a page's main frame (no parent) or a frame it added.
  virtual void CreateFrame(int32_t routing_id, int32_t frame_tree_node_id, std::optional<int32_t> parent_routing_id,
                           std::optional<int32_t> opener_routing_id, std::string name, std::string settings_json) = 0;
  // A document for the frame: commit it, parse it, run its scripts. An error page has no scripts.
  virtual void CommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url, std::string mime_type,
                                std::vector<uint8_t> body, bool is_error_page) = 0;
  virtual void DeleteFrame(int32_t routing_id) = 0;
  virtual void UpdateSettings(int32_t routing_id, std::string settings_json) = 0;
  virtual void UpdateRendererPreferences(std::string renderer_preferences_json) = 0;
  // (failed, completion value as JSON).
  virtual void ExecuteScript(int32_t routing_id, int32_t world_id, std::u16string code, bool has_user_gesture,
                             bool wait_for_promise, base::OnceCallback<void(bool, std::string)> reply) = 0;
  // Runs the frame's before-unload listeners; true: the page may go.
  virtual void DispatchBeforeUnload(int32_t routing_id, base::OnceCallback<void(bool)> reply) = 0;
  // What the frame's document shows, for drawing it (document_content_json.h); "" for a frame it does not have.
  virtual void GetDocumentContent(int32_t routing_id, base::OnceCallback<void(std::string)> reply) = 0;
  // One message of the debugging protocol for the frame's agent (devtools_agent_host.h): its reply, as JSON.
  virtual void DispatchAgentMessage(int32_t routing_id, std::string message,
                                    base::OnceCallback<void(std::string)> reply) = 0;

  // A key for the frame's document ("keydown", "keyup", "keypress", with the key's and the code's names);
  // true when a listener handled it (called preventDefault).
  virtual void DispatchKeyEvent(int32_t routing_id, std::string type, std::string key, std::string code,
                                int32_t modifiers, base::OnceCallback<void(bool)> reply) = 0;
  // A press ("mousedown"), release ("mouseup") or move ("mousemove") of the mouse at (x, y) in the page's widget
  // (named by its main frame), which is viewport_width x viewport_height: the element the layout finds under the
  // point hears it, and a press and a release on one element click it.
  virtual void DispatchMouseEvent(int32_t routing_id, std::string type, double x, double y, int32_t button,
                                  int32_t click_count, int32_t modifiers, int32_t viewport_width,
                                  int32_t viewport_height) = 0;
  // The number of times `text` occurs in the text of the frame's document.
  virtual void FindText(int32_t routing_id, std::u16string text, bool match_case,
                        base::OnceCallback<void(int32_t)> reply) = 0;
  // The renderer writes a crash report (when crash reporting runs) and exits with `exit_code`.
  virtual void CrashProcess(int32_t exit_code) = 0;
  // The main process moved the frame's document to another fragment of its URL (a load of that URL).
  virtual void CommitSameDocumentNavigation(int32_t routing_id, std::string url) = 0;
  // What the page's widget (named by its main frame) is now: full screen or not (the document hears of a
  // change) and the size of its view in CSS pixels at `device_scale` device pixels each, which the page's
  // frames are laid out for (an empty size keeps the size they have).
  virtual void UpdateVisualProperties(int32_t routing_id, bool is_fullscreen, int32_t width, int32_t height,
                                      double device_scale) = 0;
  // The page (named by its main frame) is hidden or shown: its frames begin animation frames only while shown.
  virtual void SetPageHidden(int32_t routing_id, bool hidden) = 0;
  // The frame's document as it is now, as HTML text, every src or href attribute whose URL (resolved against
  // the document's) is one of `link_urls` written as the `local_links` entry at its place; "" for a frame the
  // renderer does not have.
  virtual void SerializeDocument(int32_t routing_id, std::vector<std::string> link_urls,
                                 std::vector<std::string> local_links, base::OnceCallback<void(std::string)> reply) = 0;
  // The URLs of the files the frame's document loads besides itself (images, scripts, style sheets), resolved
  // against the document's, each once, in document order; none for a frame the renderer does not have.
  virtual void ListDocumentResources(int32_t routing_id, base::OnceCallback<void(std::vector<std::string>)> reply) = 0;

  using Methods = ipc::MethodList<
      &RendererControl::Init, &RendererControl::CreateFrame, &RendererControl::CommitNavigation,
      &RendererControl::DeleteFrame, &RendererControl::UpdateSettings, &RendererControl::UpdateRendererPreferences,
      &RendererControl::ExecuteScript, &RendererControl::DispatchBeforeUnload, &RendererControl::GetDocumentContent,
      &RendererControl::DispatchAgentMessage, &RendererControl::DispatchKeyEvent, &RendererControl::FindText,
      &RendererControl::CrashProcess, &RendererControl::CommitSameDocumentNavigation,
      &RendererControl::UpdateVisualProperties, &RendererControl::SerializeDocument,
      &RendererControl::ListDocumentResources, &RendererControl::SetPageHidden, &RendererControl::DispatchMouseEvent>;
};

class RendererHost {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.content.RendererHost";
  virtual ~RendererHost() = default;

  // The parser or a script added an iframe to `parent_routing_id`'s document: the main process numbers it.
  // Synchronous: (routing id, frame-tree-node id), or (0, 0) when refused.
  virtual void CreateChildFrame(int32_t parent_routing_id, std::string name,
                                base::OnceCallback<void(int32_t, int32_t)> reply) = 0;
  // The frame asks for a document (an iframe's src, a location change); the main process loads it.
  virtual void BeginNavigation(int32_t routing_id, std::string url) = 0;
  virtual void DidCommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url) = 0;
  // The document moved within itself (fragment, history push).
  virtual void DidCommitSameDocumentNavigation(int32_t routing_id, std::string url) = 0;
  // history.back, forward and go of the frame's document: the page's history moves by `offset` when it can.
  virtual void GoToHistoryOffset(int32_t routing_id, int32_t offset) = 0;
  // history.length: the number of entries of the frame's page's history. Synchronous.
  virtual void GetHistoryLength(int32_t routing_id, base::OnceCallback<void(int32_t)> reply) = 0;
  virtual void DOMContentLoaded(int32_t routing_id) = 0;
  virtual void DidFinishLoad(int32_t routing_id) = 0;
  virtual void TitleChanged(int32_t routing_id, std::u16string title) = 0;
  // What the parsed document's head declares: its theme colour (ARGB) and its icons' URLs in document order.
  virtual void DidChangeThemeColor(int32_t routing_id, std::optional<uint32_t> color) = 0;
  virtual void UpdateFaviconUrls(int32_t routing_id, std::vector<std::string> icon_urls) = 0;
  // A script removed the frame's iframe.
  virtual void FrameDetached(int32_t routing_id) = 0;
  virtual void DidAddConsoleMessage(int32_t routing_id, int32_t level, std::u16string message, int32_t line,
                                    std::u16string source_url) = 0;
  // A sub-resource of the frame's document (a script's src). Synchronous: (net error, MIME type, bytes).
  virtual void LoadSubresource(int32_t routing_id, std::string url,
                               base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) = 0;
  // A request of the frame's scripts (fetch, XMLHttpRequest) or of its document's elements (images), through the
  // frame's sub-resource factory; `headers` and the reply's response headers are name, value, name, value...
  // Synchronous: (net error, status code, status text, response headers, URL after redirects, body). A response
  // without headers of its own (a file, a data: URL) answers 200 with its MIME type as its Content-Type.
  virtual void FetchResource(int32_t routing_id, std::string method, std::string url, std::vector<std::string> headers,
                             std::vector<uint8_t> body,
                             base::OnceCallback<void(int32_t, int32_t, std::string, std::vector<std::string>,
                                                     std::string, std::vector<uint8_t>)>
                                 reply) = 0;
  // The script of a dedicated worker that the frame's document starts. Synchronous: (net error, MIME type, bytes).
  virtual void LoadWorkerScript(int32_t routing_id, std::string url,
                                base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) = 0;
  // alert (0), confirm (1), prompt (2). Synchronous: (accepted, text).
  virtual void RunJavaScriptDialog(int32_t routing_id, int32_t type, std::u16string message,
                                   std::u16string default_prompt,
                                   base::OnceCallback<void(bool, std::u16string)> reply) = 0;
  // window.open. Synchronous: the new page's main frame (routing id, frame-tree-node id), which the renderer
  // makes itself with the opener; (0, 0) when no page was made.
  virtual void OpenWindow(int32_t routing_id, std::string url, std::string frame_name, std::string features,
                          bool user_gesture, base::OnceCallback<void(int32_t, int32_t)> reply) = 0;
  // window.close of a top frame.
  virtual void CloseWindow(int32_t routing_id) = 0;
  virtual void BeforeUnloadListenersChanged(int32_t routing_id, bool present) = 0;
  // window.moveTo (x, y) or window.resizeTo (width, height) of a top frame; the parts not given stay.
  virtual void RequestWindowBounds(int32_t routing_id, std::optional<int32_t> x, std::optional<int32_t> y,
                                   std::optional<int32_t> width, std::optional<int32_t> height) = 0;

  // The document asks for full screen, or leaves it; the answer is the widget's next visual properties.
  virtual void EnterFullscreen(int32_t routing_id) = 0;
  virtual void ExitFullscreen(int32_t routing_id) = 0;
  // Input locks. Synchronous: the engine's pointer-lock result (0 locked), whether the keyboard is locked.
  virtual void RequestPointerLock(int32_t routing_id, bool user_gesture, base::OnceCallback<void(int32_t)> reply) = 0;
  virtual void UnlockPointer(int32_t routing_id) = 0;
  virtual void RequestKeyboardLock(int32_t routing_id, bool esc_key_locked, base::OnceCallback<void(bool)> reply) = 0;
  virtual void CancelKeyboardLock(int32_t routing_id) = 0;
  // getUserMedia. Synchronous: (the media result, 0 granted; the names of the devices granted).
  virtual void RequestMediaAccess(int32_t routing_id, bool audio, bool video,
                                  base::OnceCallback<void(int32_t, std::vector<std::string>)> reply) = 0;
  // navigator.share. Synchronous: whether it was shared.
  virtual void RequestShare(int32_t routing_id, std::string title, std::string text, std::string url,
                            base::OnceCallback<void(bool)> reply) = 0;
  // Notification.requestPermission. Synchronous: whether the document may show notifications.
  virtual void RequestNotificationPermission(int32_t routing_id, base::OnceCallback<void(bool)> reply) = 0;
  // navigator.permissions.query and Notification.permission: the status of a permission type for the document
  // as it is now. Synchronous: the permission status (0 granted, 1 denied).
  virtual void QueryPermission(int32_t routing_id, int32_t type, base::OnceCallback<void(int32_t)> reply) = 0;
  // navigator.mediaDevices.enumerateDevices. Synchronous: (kind, device id, label) of each device, one after the
  // other; the kind is "audioinput" or "videoinput".
  virtual void EnumerateMediaDevices(int32_t routing_id, base::OnceCallback<void(std::vector<std::string>)> reply) = 0;
  // showOpenFilePicker (0), showSaveFilePicker (1), showDirectoryPicker (2) with the picker's id. Synchronous:
  // (chosen, the numbers of the handles made, their entries' names).
  virtual void ShowFileSystemPicker(
      int32_t routing_id, int32_t kind, std::string id, bool multiple,
      base::OnceCallback<void(bool, std::vector<int32_t>, std::vector<std::string>)> reply) = 0;
  // A handle's queryPermission and requestPermission (`request`), read or write. Synchronous: its state, 0
  // granted, 1 denied, 2 to be asked.
  virtual void FileSystemPermission(int32_t routing_id, int32_t handle, bool write, bool request,
                                    base::OnceCallback<void(int32_t)> reply) = 0;
  // A folder handle's getFileHandle and getDirectoryHandle of an existing entry. Synchronous: (the result, 0
  // found, 1 not found, 2 of the other kind, 3 not a name, 4 not allowed; the handle made).
  virtual void GetFileSystemChild(int32_t routing_id, int32_t directory_handle, std::string name, bool directory,
                                  base::OnceCallback<void(int32_t, int32_t)> reply) = 0;

  // A page's WebSocket to `url` (ws or wss) offering `protocols`: the main process opens the connection and talks
  // to the page through `client`; a refused one hears DidClose(false, 1006) at once.
  virtual void ConnectWebSocket(int32_t routing_id, std::string url, std::vector<std::string> protocols,
                                ipc::PendingReceiver<WebSocketHost> host,
                                ipc::PendingRemote<WebSocketPageClient> client) = 0;

  using Methods = ipc::MethodList<
      &RendererHost::CreateChildFrame, &RendererHost::BeginNavigation, &RendererHost::DidCommitNavigation,
      &RendererHost::DidCommitSameDocumentNavigation, &RendererHost::DOMContentLoaded, &RendererHost::DidFinishLoad,
      &RendererHost::TitleChanged, &RendererHost::FrameDetached, &RendererHost::DidAddConsoleMessage,
      &RendererHost::LoadSubresource, &RendererHost::RunJavaScriptDialog, &RendererHost::OpenWindow,
      &RendererHost::CloseWindow, &RendererHost::BeforeUnloadListenersChanged, &RendererHost::EnterFullscreen,
      &RendererHost::ExitFullscreen, &RendererHost::RequestPointerLock, &RendererHost::UnlockPointer,
      &RendererHost::RequestKeyboardLock, &RendererHost::CancelKeyboardLock, &RendererHost::RequestMediaAccess,
      &RendererHost::RequestWindowBounds, &RendererHost::RequestShare, &RendererHost::LoadWorkerScript,
      &RendererHost::DidChangeThemeColor, &RendererHost::UpdateFaviconUrls, &RendererHost::FetchResource,
      &RendererHost::GoToHistoryOffset, &RendererHost::GetHistoryLength, &RendererHost::RequestNotificationPermission,
      &RendererHost::QueryPermission, &RendererHost::EnumerateMediaDevices, &RendererHost::ShowFileSystemPicker,
      &RendererHost::FileSystemPermission, &RendererHost::GetFileSystemChild, &RendererHost::ConnectWebSocket>;
};

class RendererControl::Proxy : public ipc::InterfaceProxy<RendererControl> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Init(ipc::PendingRemote<RendererHost> host, std::string prefs) override {
    Post(&RendererControl::Init, std::move(host), std::move(prefs));
  }
  void CreateFrame(int32_t routing_id, int32_t frame_tree_node_id, std::optional<int32_t> parent_routing_id,
                   std::optional<int32_t> opener_routing_id, std::string name, std::string settings_json) override {
    Post(&RendererControl::CreateFrame, routing_id, frame_tree_node_id, parent_routing_id, opener_routing_id,
         std::move(name), std::move(settings_json));
  }
  void CommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url, std::string mime_type,
                        std::vector<uint8_t> body, bool is_error_page) override {
    Post(&RendererControl::CommitNavigation, routing_id, navigation_id, std::move(url), std::move(mime_type),
         std::move(body), is_error_page);
  }
  void DeleteFrame(int32_t routing_id) override { Post(&RendererControl::DeleteFrame, routing_id); }
  void UpdateSettings(int32_t routing_id, std::string settings_json) override {
    Post(&RendererControl::UpdateSettings, routing_id, std::move(settings_json));
  }
  void UpdateRendererPreferences(std::string prefs) override {
    Post(&RendererControl::UpdateRendererPreferences, std::move(prefs));
  }
  void ExecuteScript(int32_t routing_id, int32_t world_id, std::u16string code, bool has_user_gesture,
                     bool wait_for_promise, base::OnceCallback<void(bool, std::string)> reply) override {
    Post(&RendererControl::ExecuteScript, routing_id, world_id, std::move(code), has_user_gesture, wait_for_promise,
         std::move(reply));
  }
  void DispatchBeforeUnload(int32_t routing_id, base::OnceCallback<void(bool)> reply) override {
    Post(&RendererControl::DispatchBeforeUnload, routing_id, std::move(reply));
  }
  void GetDocumentContent(int32_t routing_id, base::OnceCallback<void(std::string)> reply) override {
    Post(&RendererControl::GetDocumentContent, routing_id, std::move(reply));
  }
  void DispatchAgentMessage(int32_t routing_id, std::string message,
                            base::OnceCallback<void(std::string)> reply) override {
    Post(&RendererControl::DispatchAgentMessage, routing_id, std::move(message), std::move(reply));
  }
  void DispatchKeyEvent(int32_t routing_id, std::string type, std::string key, std::string code, int32_t modifiers,
                        base::OnceCallback<void(bool)> reply) override {
    Post(&RendererControl::DispatchKeyEvent, routing_id, std::move(type), std::move(key), std::move(code), modifiers,
         std::move(reply));
  }
  void DispatchMouseEvent(int32_t routing_id, std::string type, double x, double y, int32_t button, int32_t click_count,
                          int32_t modifiers, int32_t viewport_width, int32_t viewport_height) override {
    Post(&RendererControl::DispatchMouseEvent, routing_id, std::move(type), x, y, button, click_count, modifiers,
         viewport_width, viewport_height);
  }
  void FindText(int32_t routing_id, std::u16string text, bool match_case,
                base::OnceCallback<void(int32_t)> reply) override {
    Post(&RendererControl::FindText, routing_id, std::move(text), match_case, std::move(reply));
  }
  void CrashProcess(int32_t exit_code) override { Post(&RendererControl::CrashProcess, exit_code); }
  void CommitSameDocumentNavigation(int32_t routing_id, std::string url) override {
    Post(&RendererControl::CommitSameDocumentNavigation, routing_id, std::move(url));
  }
  void UpdateVisualProperties(int32_t routing_id, bool is_fullscreen, int32_t width, int32_t height,
                              double device_scale) override {
    Post(&RendererControl::UpdateVisualProperties, routing_id, is_fullscreen, width, height, device_scale);
  }
  void SetPageHidden(int32_t routing_id, bool hidden) override {
    Post(&RendererControl::SetPageHidden, routing_id, hidden);
  }
  void SerializeDocument(int32_t routing_id, std::vector<std::string> link_urls, std::vector<std::string> local_links,
                         base::OnceCallback<void(std::string)> reply) override {
    Post(&RendererControl::SerializeDocument, routing_id, std::move(link_urls), std::move(local_links),
         std::move(reply));
  }
  void ListDocumentResources(int32_t routing_id, base::OnceCallback<void(std::vector<std::string>)> reply) override {
    Post(&RendererControl::ListDocumentResources, routing_id, std::move(reply));
  }
};

class RendererHost::Proxy : public ipc::InterfaceProxy<RendererHost> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void CreateChildFrame(int32_t parent_routing_id, std::string name,
                        base::OnceCallback<void(int32_t, int32_t)> reply) override {
    Post(&RendererHost::CreateChildFrame, parent_routing_id, std::move(name), std::move(reply));
  }
  void BeginNavigation(int32_t routing_id, std::string url) override {
    Post(&RendererHost::BeginNavigation, routing_id, std::move(url));
  }
  void DidCommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url) override {
    Post(&RendererHost::DidCommitNavigation, routing_id, navigation_id, std::move(url));
  }
  void DidCommitSameDocumentNavigation(int32_t routing_id, std::string url) override {
    Post(&RendererHost::DidCommitSameDocumentNavigation, routing_id, std::move(url));
  }
  void GoToHistoryOffset(int32_t routing_id, int32_t offset) override {
    Post(&RendererHost::GoToHistoryOffset, routing_id, offset);
  }
  void GetHistoryLength(int32_t routing_id, base::OnceCallback<void(int32_t)> reply) override {
    Post(&RendererHost::GetHistoryLength, routing_id, std::move(reply));
  }
  void ConnectWebSocket(int32_t routing_id, std::string url, std::vector<std::string> protocols,
                        ipc::PendingReceiver<WebSocketHost> host,
                        ipc::PendingRemote<WebSocketPageClient> client) override {
    Post(&RendererHost::ConnectWebSocket, routing_id, std::move(url), std::move(protocols), std::move(host),
         std::move(client));
  }
  void DOMContentLoaded(int32_t routing_id) override { Post(&RendererHost::DOMContentLoaded, routing_id); }
  void DidFinishLoad(int32_t routing_id) override { Post(&RendererHost::DidFinishLoad, routing_id); }
  void TitleChanged(int32_t routing_id, std::u16string title) override {
    Post(&RendererHost::TitleChanged, routing_id, std::move(title));
  }
  void DidChangeThemeColor(int32_t routing_id, std::optional<uint32_t> color) override {
    Post(&RendererHost::DidChangeThemeColor, routing_id, color);
  }
  void UpdateFaviconUrls(int32_t routing_id, std::vector<std::string> icon_urls) override {
    Post(&RendererHost::UpdateFaviconUrls, routing_id, std::move(icon_urls));
  }
  void FrameDetached(int32_t routing_id) override { Post(&RendererHost::FrameDetached, routing_id); }
  void DidAddConsoleMessage(int32_t routing_id, int32_t level, std::u16string message, int32_t line,
                            std::u16string source_url) override {
    Post(&RendererHost::DidAddConsoleMessage, routing_id, level, std::move(message), line, std::move(source_url));
  }
  void LoadSubresource(int32_t routing_id, std::string url,
                       base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) override {
    Post(&RendererHost::LoadSubresource, routing_id, std::move(url), std::move(reply));
  }
  void FetchResource(int32_t routing_id, std::string method, std::string url, std::vector<std::string> headers,
                     std::vector<uint8_t> body,
                     base::OnceCallback<void(int32_t, int32_t, std::string, std::vector<std::string>, std::string,
                                             std::vector<uint8_t>)>
                         reply) override {
    Post(&RendererHost::FetchResource, routing_id, std::move(method), std::move(url), std::move(headers),
         std::move(body), std::move(reply));
  }
  void LoadWorkerScript(int32_t routing_id, std::string url,
                        base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) override {
    Post(&RendererHost::LoadWorkerScript, routing_id, std::move(url), std::move(reply));
  }
  void RunJavaScriptDialog(int32_t routing_id, int32_t type, std::u16string message, std::u16string default_prompt,
                           base::OnceCallback<void(bool, std::u16string)> reply) override {
    Post(&RendererHost::RunJavaScriptDialog, routing_id, type, std::move(message), std::move(default_prompt),
         std::move(reply));
  }
  void OpenWindow(int32_t routing_id, std::string url, std::string frame_name, std::string features, bool user_gesture,
                  base::OnceCallback<void(int32_t, int32_t)> reply) override {
    Post(&RendererHost::OpenWindow, routing_id, std::move(url), std::move(frame_name), std::move(features),
         user_gesture, std::move(reply));
  }
  void CloseWindow(int32_t routing_id) override { Post(&RendererHost::CloseWindow, routing_id); }
  void BeforeUnloadListenersChanged(int32_t routing_id, bool present) override {
    Post(&RendererHost::BeforeUnloadListenersChanged, routing_id, present);
  }
  void RequestWindowBounds(int32_t routing_id, std::optional<int32_t> x, std::optional<int32_t> y,
                           std::optional<int32_t> width, std::optional<int32_t> height) override {
    Post(&RendererHost::RequestWindowBounds, routing_id, x, y, width, height);
  }
  void EnterFullscreen(int32_t routing_id) override { Post(&RendererHost::EnterFullscreen, routing_id); }
  void ExitFullscreen(int32_t routing_id) override { Post(&RendererHost::ExitFullscreen, routing_id); }
  void RequestPointerLock(int32_t routing_id, bool user_gesture, base::OnceCallback<void(int32_t)> reply) override {
    Post(&RendererHost::RequestPointerLock, routing_id, user_gesture, std::move(reply));
  }
  void UnlockPointer(int32_t routing_id) override { Post(&RendererHost::UnlockPointer, routing_id); }
  void RequestKeyboardLock(int32_t routing_id, bool esc_key_locked, base::OnceCallback<void(bool)> reply) override {
    Post(&RendererHost::RequestKeyboardLock, routing_id, esc_key_locked, std::move(reply));
  }
  void CancelKeyboardLock(int32_t routing_id) override { Post(&RendererHost::CancelKeyboardLock, routing_id); }
  void RequestMediaAccess(int32_t routing_id, bool audio, bool video,
                          base::OnceCallback<void(int32_t, std::vector<std::string>)> reply) override {
    Post(&RendererHost::RequestMediaAccess, routing_id, audio, video, std::move(reply));
  }
  void RequestShare(int32_t routing_id, std::string title, std::string text, std::string url,
                    base::OnceCallback<void(bool)> reply) override {
    Post(&RendererHost::RequestShare, routing_id, std::move(title), std::move(text), std::move(url), std::move(reply));
  }
  void RequestNotificationPermission(int32_t routing_id, base::OnceCallback<void(bool)> reply) override {
    Post(&RendererHost::RequestNotificationPermission, routing_id, std::move(reply));
  }
  void QueryPermission(int32_t routing_id, int32_t type, base::OnceCallback<void(int32_t)> reply) override {
    Post(&RendererHost::QueryPermission, routing_id, type, std::move(reply));
  }
  void EnumerateMediaDevices(int32_t routing_id, base::OnceCallback<void(std::vector<std::string>)> reply) override {
    Post(&RendererHost::EnumerateMediaDevices, routing_id, std::move(reply));
  }
  void ShowFileSystemPicker(
      int32_t routing_id, int32_t kind, std::string id, bool multiple,
      base::OnceCallback<void(bool, std::vector<int32_t>, std::vector<std::string>)> reply) override {
    Post(&RendererHost::ShowFileSystemPicker, routing_id, kind, std::move(id), multiple, std::move(reply));
  }
  void FileSystemPermission(int32_t routing_id, int32_t handle, bool write, bool request,
                            base::OnceCallback<void(int32_t)> reply) override {
    Post(&RendererHost::FileSystemPermission, routing_id, handle, write, request, std::move(reply));
  }
  void GetFileSystemChild(int32_t routing_id, int32_t directory_handle, std::string name, bool directory,
                          base::OnceCallback<void(int32_t, int32_t)> reply) override {
    Post(&RendererHost::GetFileSystemChild, routing_id, directory_handle, std::move(name), directory, std::move(reply));
  }
};

}  // namespace content
