#pragma once

// What a frame tells the rest of the renderer (and through it the main process).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ipc/connection.h"
#include "engine/net/url.h"
#include "engine/renderer/web/resource_fetch.h"
#include "engine/renderer/web/web_socket_channel.h"
#include "engine/ui/gfx/bitmap.h"

namespace dom {
class Node;
}

namespace web {

class Frame;
class WorkerContextClient;

enum class ConsoleLevel { kVerbose, kInfo, kWarning, kError };

class FrameClient {
 public:
  virtual ~FrameClient() = default;
  // A console call of any world, or an exception no script caught (level error, text "Uncaught ...").
  virtual void DidAddConsoleMessage(Frame& frame, ConsoleLevel level, const std::string& text, int line,
                                    const std::string& source_url) {}
  // The connection to the main process over which the frame's own interfaces are bound (by the frame's routing
  // id); null when the frame has none.
  virtual ipc::Connection* BrowserConnection() { return nullptr; }

  // alert, confirm and prompt, answered before the call returns: (accepted, the prompt's text). Without an
  // answer: (false, "").
  enum class DialogType { kAlert = 0, kConfirm = 1, kPrompt = 2 };
  virtual std::pair<bool, std::string> RunModalDialog(Frame& frame, DialogType type, const std::string& message,
                                                      const std::string& default_prompt) {
    return {false, std::string()};
  }
  // window.open from `opener`: the new page's top frame, or null when none was made.
  virtual Frame* OpenWindow(Frame& opener, const std::string& url, const std::string& name,
                            const std::string& features) {
    return nullptr;
  }
  // window.close of a top frame.
  virtual void CloseWindow(Frame& frame) {}
  // window.moveTo (a position) or window.resizeTo (a size: width, height) of a top frame; what is not given
  // stays as the window has it.
  virtual void RequestWindowBounds(Frame& frame, std::optional<std::pair<int, int>> position,
                                   std::optional<std::pair<int, int>> size) {}
  // The document's URL changed without a new document (fragment, history push).
  virtual void DidNavigateWithinDocument(Frame& frame) {}
  // A script set the document's title.
  virtual void DidChangeTitle(Frame& frame) {}
  // location asks for another document in the frame (the page's navigation road).
  virtual void BeginNavigation(Frame& frame, const net::Url& url) {}
  // history.back, forward and go: the page's history moves by `offset` when it can.
  virtual void GoToHistoryOffset(Frame& frame, int offset) {}
  // history.length: the number of entries of the frame's page's history, answered before the call returns.
  virtual int HistoryLength(Frame& frame) { return 1; }
  // navigator's user agent and accepted languages (comma-separated): "" for no answer.
  virtual std::string UserAgent() { return std::string(); }
  virtual std::string AcceptLanguages() { return std::string(); }
  // The main world's window got its first before-unload listener, or lost its last.
  virtual void BeforeUnloadListenersChanged(Frame& frame, bool present) {}

  // Full screen: the answer comes later, as the top frame's full-screen state (Frame::set_fullscreen).
  virtual void RequestFullscreen(Frame& frame) {}
  virtual void ExitFullscreen(Frame& frame) {}
  // Input locks and media, answered before the call returns. Without an answer: refused.
  enum class LockAnswer { kLocked, kRefused, kPending };
  virtual LockAnswer RequestPointerLock(Frame& frame) { return LockAnswer::kRefused; }
  virtual void UnlockPointer(Frame& frame) {}
  virtual LockAnswer RequestKeyboardLock(Frame& frame, bool esc_key_locked) { return LockAnswer::kRefused; }
  virtual void CancelKeyboardLock(Frame& frame) {}
  struct MediaDevice {
    // "audio" or "video".
    std::string kind;
    std::string label;
  };
  struct MediaAnswer {
    bool granted = false;
    // Refused because no device of a kind asked for exists.
    bool no_device = false;
    std::vector<MediaDevice> devices;
  };
  virtual MediaAnswer RequestMediaAccess(Frame& frame, bool audio, bool video) { return {}; }
  // navigator.share: true when the data was shared.
  struct ShareData {
    std::string title;
    std::string text;
    std::string url;
  };
  virtual bool RequestShare(Frame& frame, const ShareData& data) { return false; }
  // Notification.requestPermission, answered before the call returns: whether the document may notify.
  virtual bool RequestNotificationPermission(Frame& frame) { return false; }
  // Whether the document has the permission of the engine's permission type `type` now.
  virtual bool QueryPermission(Frame& frame, int type) { return false; }
  struct MediaDeviceEntry {
    // "audioinput" or "videoinput".
    std::string kind;
    std::string device_id;
    std::string label;
  };
  virtual std::vector<MediaDeviceEntry> EnumerateMediaDevices(Frame& frame) { return {}; }
  // The file-system-access interface, each answered before the call returns. A handle is the main process's
  // number for an entry the frame's origin may reach.
  struct FileSystemEntry {
    int32_t handle = 0;
    std::string name;
  };
  // A picker of `kind` (0 open files, 1 save a file, 2 a folder): the entries chosen; none when aborted.
  virtual std::optional<std::vector<FileSystemEntry>> ShowFileSystemPicker(Frame& frame, int kind,
                                                                           const std::string& id, bool multiple) {
    return std::nullopt;
  }
  // A handle's read or write permission (asked with `request`): 0 granted, 1 denied, 2 to be asked.
  virtual int FileSystemPermission(Frame& frame, int32_t handle, bool write, bool request) { return 1; }
  // An existing entry of a folder handle: 0 with `entry` set, 1 not found, 2 of the other kind, 3 not a name,
  // 4 not allowed.
  virtual int GetFileSystemChild(Frame& frame, int32_t directory, const std::string& name, bool directory_wanted,
                                 FileSystemEntry* entry) {
    return 4;
  }

  // A script put `iframe` into the frame's document: it wants a child frame, as an iframe the parser finished.
  virtual void DidInsertFrameOwner(Frame& frame, dom::Node& iframe) {}
  // A script took the owner element of `child` out of its parent's document: the frame ends with it. The
  // client may do more than the default, which destroys the frame (its subtree first).
  virtual void DetachFrame(Frame& child);

  // A request of the frame's scripts or elements, through the frame's URL-loader factory; `done` hears the
  // answer later on the renderer's task loop (before the call returns for a synchronous request). The default
  // fails it.
  virtual void FetchResource(Frame& frame, ResourceFetchRequest request, ResourceFetchCallback done);
  // The connection of a page's WebSocket to `url` (ws or wss) offering `protocols`, telling `client` what
  // happens; null when the frame has none to give (the page's object then fails as a refused connection).
  virtual std::unique_ptr<WebSocketChannel> CreateWebSocketChannel(Frame& frame, const net::Url& url,
                                                                   const std::vector<std::string>& protocols,
                                                                   WebSocketChannelClient* client) {
    return nullptr;
  }
  // The last load that delays the document's load event (SubresourceLoader) ended.
  virtual void DidFinishLoadsDelayingLoad(Frame& frame) {}
  // The pixels of the image in `bytes`, decoded whole; none when it does not decode.
  virtual std::optional<gfx::Bitmap> DecodeImage(const std::vector<uint8_t>& bytes) { return std::nullopt; }

  // The text of the script of a worker that `frame` starts, or none when it could not be loaded.
  virtual std::optional<std::string> LoadWorkerScript(Frame& frame, const net::Url& url) { return std::nullopt; }
  // Who hears of the contexts of the frame's workers, on their threads; null for nobody. It outlives the frame
  // tree's workers.
  virtual WorkerContextClient* worker_context_client() { return nullptr; }
};

}  // namespace web
