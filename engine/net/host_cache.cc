/*
 * Keeps resolved addresses per host under one lock, each with an expiry time fixed when the entry
 * is stored.
 */
#include "engine/net/host_cache.h"

#include <utility>

namespace net {

std::optional<std::vector<IPEndPoint>> HostCache::Lookup(const std::string& host, base::TimeTicks now,
                                                         bool allow_stale) {
  std::lock_guard<std::mutex> hold(lock_);
  auto entry = entries_.find(host);
  if (entry == entries_.end()) return std::nullopt;
  // An entry set at 0 s is already stale at exactly 60 s, but it stays in the map, where
  // allow_stale still finds it.
  if (!allow_stale && entry->second.expires <= now) return std::nullopt;
  return entry->second.addresses;
}

void HostCache::Set(const std::string& host, std::vector<IPEndPoint> addresses, base::TimeTicks now) {
  std::lock_guard<std::mutex> hold(lock_);
  entries_[host] = Entry{std::move(addresses), now + kEntryLifetime};
}

void HostCache::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
}

}  // namespace net
