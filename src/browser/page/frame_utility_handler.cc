/*
 * Serves a renderer frame's layout and zoom requests by passing them to the page object of the
 * frame's page. A handler is created on the heap with no owner and deletes itself when its pipe
 * disconnects. It keeps the frame's id instead of a pointer, so PageOfFrame looks the frame up
 * afresh for every request and a frame that has gone simply yields null.
 */
#include "src/browser/page/frame_utility_handler.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "src/browser/page/api/web_page.h"

namespace browser {

// static
void FrameUtilityHandler::Create(const content::GlobalRenderFrameHostId& frame_id,
                                 ipc::PendingReceiver<page_ipc::FrameUtilityApi> receiver) {
  new FrameUtilityHandler(frame_id, std::move(receiver));
}

FrameUtilityHandler::FrameUtilityHandler(const content::GlobalRenderFrameHostId& frame_id,
                                         ipc::PendingReceiver<page_ipc::FrameUtilityApi> receiver)
    : frame_id_(frame_id) {
  DCHECK_ON_MAIN_THREAD();
  receiver_.Bind(std::move(receiver));
  // The close is posted after the pipe's last request, so every request is served first.
  receiver_.set_disconnect_handler(base::BindOnce([](FrameUtilityHandler* handler) { delete handler; }, this));
}

FrameUtilityHandler::~FrameUtilityHandler() = default;

// Null when the frame is gone or its page has no page object, so callers must test the result
// before use.
api::WebPage* FrameUtilityHandler::PageOfFrame() const {
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(frame_id_);
  return frame ? api::WebPage::FromEngineContents(content::WebContents::FromRenderFrameHost(frame)) : nullptr;
}

void FrameUtilityHandler::ReportFirstLayout() {
  // The second lookup by id finds the same frame, since nothing runs between the two.
  if (api::WebPage* page = PageOfFrame()) page->OnFirstNonEmptyLayout(content::RenderFrameHost::FromID(frame_id_));
}

void FrameUtilityHandler::SetTemporaryZoom(double level) {
  if (api::WebPage* page = PageOfFrame()) page->SetTemporaryZoomLevel(level);
}

void FrameUtilityHandler::QueryZoomLevel(base::OnceCallback<void(double)> reply) {
  if (api::WebPage* page = PageOfFrame()) page->GetZoomLevelForRenderer(std::move(reply));
}

}  // namespace browser
