#include "engine/net/network_state.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

namespace net {
namespace {

// -1: no override; 0 online; 1 offline.
std::atomic<int> g_offline_override{-1};

}  // namespace

bool NetworkState::IsOffline() {
  const int override_value = g_offline_override.load();
  if (override_value >= 0) return override_value == 1;
  ifaddrs* interfaces = nullptr;
  // Without the list the answer is unknown; say online, as a failed probe must not stop network use.
  if (getifaddrs(&interfaces) != 0) return false;
  bool online = false;
  for (ifaddrs* entry = interfaces; entry && !online; entry = entry->ifa_next) {
    if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP)) continue;
    const int family = entry->ifa_addr->sa_family;
    online = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(interfaces);
  return !online;
}

// static
void NetworkState::SetOfflineForTesting(std::optional<bool> offline) {
  g_offline_override.store(offline ? (*offline ? 1 : 0) : -1);
}

}  // namespace net
