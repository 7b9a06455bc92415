#pragma once

// The crash handler's count of clients still being watched, shared by the client-process watchers and the
// handler's main, which stays until the count is back at zero.

namespace crash::internal {

void AddWatchedClient();
void RemoveWatchedClient();
// Returns at once when no client is watched.
void WaitUntilNoWatchedClients();

}  // namespace crash::internal
