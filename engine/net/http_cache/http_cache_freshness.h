#pragma once

// Whether a cached response may be served without the server (RFC 9111 4.2): fresh while its age is below its
// freshness lifetime, which Cache-Control's max-age gives, else Expires less Date (or less the response time);
// no-cache, or no lifetime at all, makes it stale at once. A stale entry with a validator (ETag or
// Last-Modified) is revalidated with a conditional request; one without is fetched again.

#include <string>

#include "engine/base/time.h"
#include "engine/net/http_response_headers.h"

namespace net {

enum class CacheUse { kFresh, kRevalidate, kFetch };

CacheUse ComputeCacheUse(const HttpResponseHeaders& headers, base::Time response_time, base::Time now);
// Whether a response may be kept at all: a GET answered with 200 and without no-store.
bool IsCacheableResponse(const std::string& method, const HttpResponseHeaders& headers);

}  // namespace net
