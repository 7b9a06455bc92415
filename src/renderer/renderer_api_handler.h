#pragma once

// A frame's end of the messages the main process sends it (page_ipc::RendererApi): a message or a post message
// goes to the "onMessage" method of the page's hidden IPC object, which the runtime's scripts keep on the global
// of the page's runtime world under a private key; a heap-snapshot request writes the isolate's heap into the
// file it carries.
//
//   frame.AddOwnedObserver(std::make_unique<renderer::RendererApiHandler>(frame, renderer::kIsolatedWorldId));
//   handler->BindRendererApi(std::move(pending_receiver));   // when the main process asks for the interface
//
// Nothing is delivered before the frame's document element exists: an endpoint that comes earlier is kept (a
// newer one replaces it) and bound then, so the main process's early messages wait in the pipe. When the main
// process drops its end the receiver is reset, and a later request binds afresh. A message that cannot be
// delivered (no hidden IPC object, an "onMessage" that cannot be read) is lost with one error line; nothing is
// thrown into the page.
//
// Owned by its frame (added with AddOwnedObserver, which makes it an observer); renderer main thread only.

#include <v8.h>

#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"
#include "engine/renderer/web/frame_observer.h"
#include "src/common/page_ipc/renderer_api.h"

namespace web {
class Frame;
}

namespace renderer {

// The private key of the hidden IPC object on the page's runtime-world global, and the two logged texts
// (recorded in docs/api.md).
inline constexpr char kHiddenIpcObjectKey[] = "kestrane:hidden_ipc";
inline constexpr char kNoHiddenIpcObjectLog[] = "The page has no hidden IPC object: a message to it is lost";
inline constexpr char kNoSnapshotFileLog[] = "The heap snapshot was given no usable fd";

class RendererApiHandler : public page_ipc::RendererApi, public web::FrameObserver {
 public:
  // Messages reach the page's scripts in world `script_world_id` of `frame` (the runtime's isolated world under
  // context isolation, else the main world).
  RendererApiHandler(web::Frame& frame, int script_world_id);
  RendererApiHandler(const RendererApiHandler&) = delete;
  RendererApiHandler& operator=(const RendererApiHandler&) = delete;
  ~RendererApiHandler() override;

  void BindRendererApi(ipc::PendingReceiver<page_ipc::RendererApi> receiver);
  bool is_bound() const { return receiver_.is_bound(); }

  // page_ipc::RendererApi:
  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override;
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override;
  void TakeHeapSnapshot(base::ScopedFD file, base::OnceCallback<void(bool)> reply) override;

  // web::FrameObserver:
  void DidCreateDocumentElement() override;
  // The main process's request for page_ipc::RendererApi.
  bool OnAssociatedInterfaceRequest(const std::string& name, ipc::Connection& connection, uint32_t endpoint) override;

 private:
  void Bind(ipc::PendingReceiver<page_ipc::RendererApi> receiver);
  void OnDisconnected();

  web::Frame& frame_;
  const int script_world_id_;
  bool document_ready_ = false;
  ipc::PendingReceiver<page_ipc::RendererApi> pending_;
  ipc::Receiver<page_ipc::RendererApi> receiver_{this};
  base::WeakPtrFactory<RendererApiHandler> weak_factory_{this};
};

// Calls onMessage(internal, channel, ports, arguments) of the hidden IPC object of `context`'s global, inside a
// microtask scope that runs the microtasks when it closes (and the script runtime's callback scope when the
// context has an environment). Its result and exceptions are ignored.
void DeliverIpcMessage(v8::Local<v8::Context> context, bool internal, const std::string& channel,
                       v8::Local<v8::Array> ports, v8::Local<v8::Value> arguments);

}  // namespace renderer
