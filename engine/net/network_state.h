#pragma once

// Whether the machine is online: some interface other than loopback is up and has an IPv4 or IPv6 address.
// Asked afresh on every call; nothing is cached.

#include <optional>

namespace net {

class NetworkState {
 public:
  NetworkState() = delete;

  static bool IsOffline();
  // Replaces the answer of IsOffline in this process; nullopt gives the machine's again.
  static void SetOfflineForTesting(std::optional<bool> offline);
};

}  // namespace net
