#pragma once

// A frame's pipes to the main process's services of that frame, bound by the frame's routing id over the frame
// client's connection to the main process:
//
//   ipc::Remote<page_ipc::FrameUtilityApi> utility;
//   renderer::BindBrowserInterface(frame, &utility);   // stays unbound without a connection
//
// Renderer main thread only.

#include <cstdint>

#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/web/frame.h"

namespace renderer {

template <typename Interface>
void BindBrowserInterface(web::Frame& frame, ipc::Remote<Interface>* remote) {
  ipc::Connection* connection = frame.client() ? frame.client()->BrowserConnection() : nullptr;
  if (connection) {
    ipc::BindInterface(*connection, static_cast<uint32_t>(frame.routing_id()), remote->BindNewPipeAndPassReceiver());
  }
}

}  // namespace renderer
