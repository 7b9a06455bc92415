#pragma once

// The main loop of a renderer child: Node's platform once for the process, one script isolate for all its
// frames and worlds, and the renderer's side of the channel, until the main process closes it or asks it to
// end. Returns the exit code.

namespace content {

class ContentRendererClient;

int RunRendererProcess(ContentRendererClient* client);

}  // namespace content
