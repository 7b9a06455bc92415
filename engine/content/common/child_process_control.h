#pragma once

// Process control between the main process and a child, on endpoint 0 of the child's channel:
//
//   Hello (child -> main, ordinal 16): int32 pid. The child's first message, once it serves its channel.
//   Shutdown (main -> child, ordinal 17): no payload. The child ends with exit code 0.
//
// Interfaces are bound with the connection's own bind requests (engine/ipc/connection.h): a utility child
// finds the service by its interface name.

#include <cstdint>

#include "engine/ipc/connection.h"

namespace content {

inline constexpr uint32_t kHelloOrdinal = ipc::Connection::kFirstControlOrdinal;
inline constexpr uint32_t kShutdownOrdinal = ipc::Connection::kFirstControlOrdinal + 1;

}  // namespace content
