#pragma once

// A change of a cookie store's cookies, as its listeners hear of it.

#include <cstdint>

#include "engine/net/cookies/canonical_cookie.h"
#include "engine/net/cookies/cookie_inclusion_status.h"

namespace net {

// Why a cookie came or went. The numbers are part of the interface.
enum class CookieChangeCause : int32_t {
  kInserted = 0,
  // Deleted by a caller (a script, a clear of browsing data).
  kExplicit = 1,
  kUnknownDeletion = 2,
  // Replaced by a cookie of the same name, domain and path.
  kOverwrite = 3,
  kExpired = 4,
  // Pushed out by the per-site limit.
  kEvicted = 5,
  // Replaced by an expired cookie of the same name, domain and path, which deletes it.
  kExpiredOverwrite = 6,
};

struct CookieAccessResult {
  CookieInclusionStatus status;
};

struct CookieChangeInfo {
  CanonicalCookie cookie;
  CookieAccessResult access_result;
  CookieChangeCause cause = CookieChangeCause::kInserted;
};

}  // namespace net
