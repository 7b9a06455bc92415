#include "src/browser/net/network_hints_handler.h"

#include <memory>
#include <utility>

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/simple_network_hints_handler.h"
#include "engine/ipc/self_owned_receiver.h"

namespace browser {

// static
void NetworkHintsHandler::BindReceiver(content::RenderFrameHost* frame,
                                       ipc::PendingReceiver<content::NetworkHints> receiver) {
  content::RenderProcessHost* process = frame->GetProcess();
  if (!process) return;
  ipc::MakeSelfOwnedReceiver<content::NetworkHints>(
      std::make_unique<content::SimpleNetworkHintsHandler>(process->GetID(), frame->GetRoutingID()),
      std::move(receiver));
}

}  // namespace browser
