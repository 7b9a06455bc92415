/*
 * Decides from a cached response's own headers and two clock times how the entry may be used, and
 * whether a response may be stored in the first place. Both decisions read Cache-Control through
 * one scanner, which joins and splits the header anew on each call. Nothing is kept between calls.
 */
#include "engine/net/http_cache/http_cache_freshness.h"

#include <optional>
#include <string_view>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"
#include "engine/net/cookies/canonical_cookie.h"

namespace net {
namespace {

// Whether Cache-Control holds `directive`, and its value when it has one ("max-age=60" -> "60").
bool FindDirective(const HttpResponseHeaders& headers, std::string_view directive, std::string* value = nullptr) {
  std::optional<std::string> control = headers.GetNormalizedHeader("Cache-Control");
  if (!control) return false;
  // A view into control, which therefore has to outlive the loop.
  std::string_view rest = *control;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view item = base::TrimWhitespaceASCII(rest.substr(0, comma), base::TRIM_ALL);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const size_t equals = item.find('=');
    std::string_view name = base::TrimWhitespaceASCII(item.substr(0, equals), base::TRIM_ALL);
    // The first directive of that name wins: "max-age=60, max-age=5" gives 60.
    if (!base::EqualsCaseInsensitiveASCII(name, directive)) continue;
    if (value) {
      *value = equals == std::string_view::npos
                   ? std::string()
                   : std::string(base::TrimWhitespaceASCII(item.substr(equals + 1), base::TRIM_ALL));
      // A value of "60" in quotes becomes 60; a lone quote mark fails the size test and stays as
      // it is.
      if (value->size() >= 2 && value->front() == '"' && value->back() == '"')
        *value = value->substr(1, value->size() - 2);
    }
    return true;
  }
  return false;
}

// The HTTP dates share the cookie grammar's reader, which takes all three of their forms.
base::Time DateHeader(const HttpResponseHeaders& headers, std::string_view name) {
  // A missing header gives a null time, which ComputeCacheUse tests for before it subtracts.
  std::optional<std::string> value = headers.GetNormalizedHeader(name);
  return value ? ParseCookieDate(*value) : base::Time();
}

}  // namespace

CacheUse ComputeCacheUse(const HttpResponseHeaders& headers, base::Time response_time, base::Time now) {
  const bool has_validator = headers.HasHeader("ETag") || headers.HasHeader("Last-Modified");
  const CacheUse stale = has_validator ? CacheUse::kRevalidate : CacheUse::kFetch;
  if (FindDirective(headers, "no-cache")) return stale;
  std::optional<base::TimeDelta> lifetime;
  std::string max_age;
  int64_t seconds = 0;
  // A max-age that is not a number is passed over, and Expires gets its turn.
  if (FindDirective(headers, "max-age", &max_age) && base::StringToInt64(max_age, &seconds)) {
    lifetime = base::TimeDelta::FromSeconds(seconds);
  } else if (headers.HasHeader("Expires")) {
    // An Expires that does not parse is a time in the past.
    const base::Time expires = DateHeader(headers, "Expires");
    const base::Time date = DateHeader(headers, "Date");
    // Expires ten minutes after Date gives ten minutes, whatever the local clock says, since both
    // times come from the server.
    lifetime = expires.is_null() ? base::TimeDelta() : expires - (date.is_null() ? response_time : date);
  }
  if (!lifetime) return stale;
  base::TimeDelta age = now - response_time;
  int64_t age_header = 0;
  if (std::optional<std::string> given = headers.GetNormalizedHeader("Age");
      given && base::StringToInt64(*given, &age_header)) {
    // An Age of 50 and 20 seconds since the response make 70, which is past max-age=60.
    age = age + base::TimeDelta::FromSeconds(age_header);
  }
  // An age equal to the lifetime is stale already, so max-age=0 is not fresh even at age 0.
  return age < *lifetime ? CacheUse::kFresh : stale;
}

bool IsCacheableResponse(const std::string& method, const HttpResponseHeaders& headers) {
  return method == "GET" && headers.response_code() == 200 && !FindDirective(headers, "no-store");
}

}  // namespace net
