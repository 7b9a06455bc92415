/*
 * Keeps one set of simulated network conditions per owner and merges them on request. Rules are
 * stored as given and combined anew on each read, so removing one owner's rule restores what the
 * others ask for.
 */
#include "engine/net/network_conditions.h"

#include <algorithm>

namespace net {
namespace {

// The tighter of two caps, where 0 means none.
double TighterCap(double a, double b) {
  if (a <= 0) return b;
  if (b <= 0) return a;
  return std::min(a, b);
}

}  // namespace

void NetworkThrottling::Set(const base::UnguessableToken& owner, const NetworkConditions& conditions) {
  std::lock_guard<std::mutex> hold(lock_);
  if (conditions.IsThrottling()) {
    rules_[owner] = conditions;
  } else {
    rules_.erase(owner);
  }
}

NetworkConditions NetworkThrottling::Effective() const {
  std::lock_guard<std::mutex> hold(lock_);
  NetworkConditions effective;
  for (const auto& [owner, rule] : rules_) {
    effective.offline = effective.offline || rule.offline;
    effective.latency = std::max(effective.latency, rule.latency);
    // Starting from 0, meaning no cap, rules of 500, 0 and 200 give 500, 500 and then 200.
    effective.download_throughput = TighterCap(effective.download_throughput, rule.download_throughput);
    effective.upload_throughput = TighterCap(effective.upload_throughput, rule.upload_throughput);
  }
  return effective;
}

}  // namespace net
