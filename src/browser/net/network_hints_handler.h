#pragma once

// The main process's end of a frame's network hints: each frame that asks gets the engine's handler for its
// renderer process and routing id, which lives as long as the frame's pipe. An early connection is not made:
// it becomes the `warm-connection` event (origin URL, credentials flag) of the frame's session, and the main
// script decides. Main (UI) thread only.

#include "engine/content/common/network_hints.h"
#include "engine/ipc/pending_receiver.h"

namespace content {
class RenderFrameHost;
}  // namespace content

namespace browser {

class NetworkHintsHandler {
 public:
  NetworkHintsHandler() = delete;

  static void BindReceiver(content::RenderFrameHost* frame, ipc::PendingReceiver<content::NetworkHints> receiver);
};

}  // namespace browser
