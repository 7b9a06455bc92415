#pragma once

// What a crash-handler process learns about its client from its command line: the client's process id,
// written in decimal as the value of the client-data switch. The handler opens its own handle on the process
// from it (base::Process), which on Linux is a pid file descriptor.

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/process/process.h"

namespace crash {

struct ClientData {
  base::ProcessId client_process_id = base::kNullProcessId;

  std::string ToSwitchValue() const;
  // Nullopt for anything but a positive decimal process id: no sign, no white space, nothing after it.
  static std::optional<ClientData> FromSwitchValue(std::string_view value);
};

}  // namespace crash
