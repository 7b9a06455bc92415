#pragma once

// What a frame tells the rest of the renderer (and through it the main process).

#include <string>

#include "engine/ipc/connection.h"

namespace web {

class Frame;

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
};

}  // namespace web
