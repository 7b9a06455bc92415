/*
 * Receives a frame's IPC calls and passes them to the page object that shows the frame, together
 * with the sending frame. The page is looked up again for each call, since the handler lives as
 * long as its pipe and not as long as the page. Calls that expect a reply get an error when the
 * page is gone; the others are dropped.
 */
#include "src/browser/page/frame_ipc_handler.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "src/browser/page/api/ipc_reply_channel.h"
#include "src/browser/page/api/web_page.h"

namespace browser {

// static
void FrameIpcHandler::Create(content::RenderFrameHost* frame, ipc::PendingReceiver<page_ipc::BrowserApi> receiver) {
  // Nobody keeps the pointer: the handler owns itself and is deleted by its disconnect handler.
  new FrameIpcHandler(frame, std::move(receiver));
}

FrameIpcHandler::FrameIpcHandler(content::RenderFrameHost* frame, ipc::PendingReceiver<page_ipc::BrowserApi> receiver)
    : WebContentsObserver(content::WebContents::FromRenderFrameHost(frame)), sender_id_(frame->GetGlobalId()) {
  DCHECK_ON_MAIN_THREAD();
  receiver_.Bind(std::move(receiver));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<FrameIpcHandler> handler) {
        // The weak pointer is empty if the handler has already been destroyed.
        if (!handler) return;
        if (api::WebPage* page = api::WebPage::FromEngineContents(handler->web_contents())) {
          // The page hears of the loss before the deletion, as the sender's id is read from the
          // handler.
          page->OnIpcSenderGone(handler->sender_id_);
        }
        // Nothing may use the handler after this.
        delete handler.get();
      },
      weak_factory_.GetWeakPtr()));
}

FrameIpcHandler::~FrameIpcHandler() = default;

content::RenderFrameHost* FrameIpcHandler::SenderFrame() const {
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(sender_id_);
  // The id alone is not enough: the frame must still belong to the page this handler observes.
  // Otherwise the page gets a null sender.
  if (!frame || content::WebContents::FromRenderFrameHost(frame) != web_contents()) return nullptr;
  return frame;
}

void FrameIpcHandler::Message(bool internal, std::string channel, ipc::CloneableMessage arguments) {
  if (api::WebPage* page = api::WebPage::FromEngineContents(web_contents())) {
    page->OnIpcMessage(internal, channel, std::move(arguments), SenderFrame());
  }
}

void FrameIpcHandler::Invoke(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) {
  api::WebPage* page = api::WebPage::FromEngineContents(web_contents());
  if (!page) {
    // The reply is moved into exactly one of the two paths, so the caller gets its answer from
    // here or from the page, not from both.
    api::IpcReplyChannel::AnswerWithError(nullptr, std::move(reply), api::kPageGoneError);
    return;
  }
  page->OnIpcInvoke(internal, channel, std::move(arguments), std::move(reply), SenderFrame());
}

void FrameIpcHandler::ReceivePostMessage(std::string channel, ipc::TransferableMessage message) {
  if (api::WebPage* page = api::WebPage::FromEngineContents(web_contents())) {
    page->OnIpcPostMessage(channel, std::move(message), SenderFrame());
  }
}

void FrameIpcHandler::MessageSync(bool internal, std::string channel, ipc::CloneableMessage arguments,
                                  ReplyCallback reply) {
  api::WebPage* page = api::WebPage::FromEngineContents(web_contents());
  if (!page) {
    // Answered like an Invoke without a page, so that the caller is not left without a reply.
    api::IpcReplyChannel::AnswerWithError(nullptr, std::move(reply), api::kPageGoneError);
    return;
  }
  page->OnIpcMessageSync(internal, channel, std::move(arguments), std::move(reply), SenderFrame());
}

void FrameIpcHandler::MessageHost(std::string channel, ipc::CloneableMessage arguments) {
  if (api::WebPage* page = api::WebPage::FromEngineContents(web_contents())) {
    page->OnIpcMessageHost(channel, std::move(arguments), SenderFrame());
  }
}

}  // namespace browser
