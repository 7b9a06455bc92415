/*
 * Plain options for one host lookup; the defaults leave the record type unspecified, accept any
 * source and allow both cached answers and secure DNS.
 */
#pragma once

// How one host resolution is made.

#include <cstdint>

namespace net {

// The nonzero values are the DNS record type numbers.
enum class DnsQueryType : uint8_t { kUnspecified = 0, kA = 1, kAAAA = 28 };

struct ResolveHostParameters {
  enum class Source : int32_t { kAny = 0, kSystem = 1, kDns = 2, kMulticastDns = 3, kLocalOnly = 4 };
  enum class CacheUsage : int32_t { kAllowed = 0, kStaleAllowed = 1, kDisallowed = 2 };
  enum class SecureDnsPolicy : int32_t { kAllow = 0, kDisable = 1 };

  DnsQueryType dns_query_type = DnsQueryType::kUnspecified;
  Source source = Source::kAny;
  CacheUsage cache_usage = CacheUsage::kAllowed;
  SecureDnsPolicy secure_dns_policy = SecureDnsPolicy::kAllow;
};

}  // namespace net
