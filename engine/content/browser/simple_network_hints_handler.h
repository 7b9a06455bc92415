#pragma once

// The engine's own handling of a frame's network hints (network_hints.h), for the frame's renderer process
// and routing id: every host name of an early-resolution hint is looked up through the process's host
// resolution (net::HostLookupRequest), its answer dropped, as long as the frame's renderer process lives.
// An early connection is not made: the network here opens no connections ahead of a request, so the hint
// has nothing to warm.
//
// UI thread only.

#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/content/common/network_hints.h"

namespace content {

class SimpleNetworkHintsHandler : public NetworkHints {
 public:
  SimpleNetworkHintsHandler(int process_id, int routing_id);
  ~SimpleNetworkHintsHandler() override;

#if KESTRANE_WITH_TEST_CONTROLS
  // Test builds: every lookup a hint started tells its host name and its net error here when it ends; a null
  // callback stops that.
  using LookupObserver = base::RepeatingCallback<void(const std::string& host, int error)>;
  static void SetLookupObserverForTesting(LookupObserver observer);
#endif

  int process_id() const { return process_id_; }
  int routing_id() const { return routing_id_; }

  // NetworkHints:
  void PrefetchDns(std::vector<std::string> host_names) override;
  void Preconnect(net::Url origin, bool allow_credentials) override;

 private:
  const int process_id_;
  const int routing_id_;
};

}  // namespace content
