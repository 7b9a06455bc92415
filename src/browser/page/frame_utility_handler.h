#pragma once

// The main process's end of a renderer frame's page services (page_ipc::FrameUtilityApi). The renderer opens
// a fresh pipe for every request, so each handler serves one pipe and owns itself until it closes. Requests go
// to the page object of the frame's page; a frame or page that went, or a page without a page object, leaves a
// request undone, and a zoom query unanswered (its reply dropped: the renderer reads 0).
//
// Main (UI) thread only.

#include "engine/content/browser/global_routing_id.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"
#include "src/common/page_ipc/frame_utility_api.h"

namespace api {
class WebPage;
}

namespace browser {

class FrameUtilityHandler : public page_ipc::FrameUtilityApi {
 public:
  // Binds `receiver` for the frame `frame_id`; the handler deletes itself when the pipe closes.
  static void Create(const content::GlobalRenderFrameHostId& frame_id,
                     ipc::PendingReceiver<page_ipc::FrameUtilityApi> receiver);

  FrameUtilityHandler(const FrameUtilityHandler&) = delete;
  FrameUtilityHandler& operator=(const FrameUtilityHandler&) = delete;
  ~FrameUtilityHandler() override;

  // page_ipc::FrameUtilityApi:
  void ReportFirstLayout() override;
  void SetTemporaryZoom(double level) override;
  void QueryZoomLevel(base::OnceCallback<void(double)> reply) override;

 private:
  FrameUtilityHandler(const content::GlobalRenderFrameHostId& frame_id,
                      ipc::PendingReceiver<page_ipc::FrameUtilityApi> receiver);

  // The page object of the frame's page, when the frame still exists and its page has one.
  api::WebPage* PageOfFrame() const;

  const content::GlobalRenderFrameHostId frame_id_;
  ipc::Receiver<page_ipc::FrameUtilityApi> receiver_{this};
};

}  // namespace browser
