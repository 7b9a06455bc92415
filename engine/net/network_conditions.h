#pragma once

// Simulated network conditions of a network context's loads, set per owner token (each session has its own):
// offline loads fail with ERR_INTERNET_DISCONNECTED, the added latency delays each response's start, and the
// throughputs cap transfer rates. With several owners' rules at once the strictest of each holds.
//
//   auto throttling = base::MakeRefCounted<net::NetworkThrottling>();
//   throttling->Set(token, {.latency = base::TimeDelta::FromMilliseconds(400)});
//   net::NetworkConditions now = throttling->Effective();
//
// Thread-safe: the main thread sets, the network thread's loads read.

#include <map>
#include <mutex>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"
#include "engine/base/unguessable_token.h"

namespace net {

struct NetworkConditions {
  bool offline = false;
  base::TimeDelta latency;
  // Bytes a second; 0 or less: no cap.
  double download_throughput = 0;
  double upload_throughput = 0;

  bool IsThrottling() const {
    return offline || !latency.is_zero() || download_throughput > 0 || upload_throughput > 0;
  }
  friend bool operator==(const NetworkConditions&, const NetworkConditions&) = default;
};

class NetworkThrottling : public base::RefCountedThreadSafe<NetworkThrottling> {
 public:
  // Replaces the owner's rules; conditions that throttle nothing remove them.
  void Set(const base::UnguessableToken& owner, const NetworkConditions& conditions);
  NetworkConditions Effective() const;

 private:
  friend class base::RefCountedThreadSafe<NetworkThrottling>;
  ~NetworkThrottling() = default;

  mutable std::mutex lock_;
  std::map<base::UnguessableToken, NetworkConditions> rules_;
};

}  // namespace net
