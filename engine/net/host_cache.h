#pragma once

// The answers a network context's host resolutions gave, kept for a minute: its loads and its lookups ask it
// first (unless a lookup's parameters refuse the cache), so that a name keeps its answer, also when the test
// host map changes, until the entry is stale or the cache is cleared.
//
//   auto cache = base::MakeRefCounted<net::HostCache>();
//   if (auto hit = cache->Lookup("shop.test", base::TimeTicks::Now())) ...
//   cache->Set("shop.test", addresses, base::TimeTicks::Now());
//
// Thread-safe: the network thread's loads and the main thread's lookups share one cache.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"
#include "engine/net/ip_endpoint.h"

namespace net {

class HostCache : public base::RefCountedThreadSafe<HostCache> {
 public:
  static constexpr base::TimeDelta kEntryLifetime = base::TimeDelta::FromSeconds(60);

  // The fresh answer for `host`; with `allow_stale`, also one past its lifetime.
  std::optional<std::vector<IPEndPoint>> Lookup(const std::string& host, base::TimeTicks now, bool allow_stale = false);
  void Set(const std::string& host, std::vector<IPEndPoint> addresses, base::TimeTicks now);
  void Clear();

 private:
  friend class base::RefCountedThreadSafe<HostCache>;
  ~HostCache() = default;

  struct Entry {
    std::vector<IPEndPoint> addresses;
    base::TimeTicks expires;
  };

  std::mutex lock_;
  std::map<std::string, Entry> entries_;
};

}  // namespace net
