#pragma once

// The main process's end of one renderer frame's messages (page_ipc::BrowserApi). It owns itself: it lives
// from the frame's request for the interface until the pipe closes. Every message goes to the page object of
// the page that held the frame when it asked, with the sending frame when it still exists and still belongs
// to that page (null otherwise).
//
// A message that finds no page object is dropped, except that an invoke or a synchronous message is answered
// with the page-gone error: the renderer gets exactly one answer for every message that waits for one. When the
// pipe closes, the answers its messages still await are given up: nobody can receive them any more.
//
// Main (UI) thread only.

#include <string>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"
#include "src/common/page_ipc/browser_api.h"

namespace content {
class RenderFrameHost;
}

namespace browser {

class FrameIpcHandler : public page_ipc::BrowserApi, public content::WebContentsObserver {
 public:
  // Binds `receiver` for `frame`; the handler deletes itself when the pipe closes.
  static void Create(content::RenderFrameHost* frame, ipc::PendingReceiver<page_ipc::BrowserApi> receiver);

  FrameIpcHandler(const FrameIpcHandler&) = delete;
  FrameIpcHandler& operator=(const FrameIpcHandler&) = delete;
  ~FrameIpcHandler() override;

  // page_ipc::BrowserApi:
  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override;
  void Invoke(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override;
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override;
  void MessageSync(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override;
  void MessageHost(std::string channel, ipc::CloneableMessage arguments) override;

 private:
  FrameIpcHandler(content::RenderFrameHost* frame, ipc::PendingReceiver<page_ipc::BrowserApi> receiver);

  // The sending frame, when it exists and belongs to the observed page.
  content::RenderFrameHost* SenderFrame() const;

  const content::GlobalRenderFrameHostId sender_id_;
  ipc::Receiver<page_ipc::BrowserApi> receiver_{this};
  base::WeakPtrFactory<FrameIpcHandler> weak_factory_{this};
};

}  // namespace browser
