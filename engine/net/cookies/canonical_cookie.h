#pragma once

// One cookie as the store keeps it, and the rules that make one from a Set-Cookie line, from script details,
// and that decide whether it goes with a request:
// - a host-only cookie (no Domain) has the URL's host as its domain; a Domain cookie has a leading dot and goes
//   to that domain and every name under it; a Domain that does not domain-match the URL's host, or that is a
//   public suffix (the system's list through libpsl) other than the host itself, is refused;
// - a missing or relative Path gives the URL's directory (RFC 6265bis 5.1.4); a cookie goes to the URLs on its
//   path;
// - Secure cookies come only from, and go only to, secure URLs (https, or http on a loopback host);
// - SameSite=None needs Secure; the "__Secure-" prefix needs Secure, "__Host-" also a host-only cookie on "/";
// - Max-Age wins over Expires; a time in the past makes an expired cookie, which deletes its matches when set.
//
//   CookieInclusionStatus status;
//   auto cookie = CanonicalCookie::Create(Url("https://a.test/x/y"), "id=7; Path=/; Secure", base::Time::Now(),
//                                         &status);
//
// Values, not threads: used wherever the store is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.h"
#include "engine/net/cookies/cookie_inclusion_status.h"
#include "engine/net/url.h"

namespace net {

enum class CookieSameSite : int32_t { kUnspecified = -1, kNoRestriction = 0, kLax = 1, kStrict = 2 };

enum class CookiePriority : int32_t { kLow = 0, kMedium = 1, kHigh = 2 };

// What an access may see and do.
struct CookieOptions {
  // HttpOnly cookies are read and set only by HTTP loads and by the trusted callers that ask for them.
  bool include_httponly = false;
  // Whether the request is same-site, so that Lax and Strict cookies go with it.
  bool same_site = true;
  bool update_access_time = true;
};

class CanonicalCookie {
 public:
  CanonicalCookie() = default;
  CanonicalCookie(std::string name, std::string value, std::string domain, std::string path, base::Time creation,
                  base::Time expiry, base::Time last_access, bool secure, bool httponly, CookieSameSite same_site,
                  CookiePriority priority = CookiePriority::kMedium);

  // From a Set-Cookie line of a response for `url`, at `now`; null with the reasons in `status` when refused.
  static std::unique_ptr<CanonicalCookie> Create(const Url& url, std::string_view line, base::Time now,
                                                 CookieInclusionStatus* status);
  // From details given one by one (a script's), checked as a Set-Cookie line of `url` would be. A null
  // creation time is now; a null expiry a session cookie; an empty path the URL's directory; an empty domain a
  // host-only cookie.
  static std::unique_ptr<CanonicalCookie> CreateSanitizedCookie(const Url& url, std::string name, std::string value,
                                                                std::string domain, std::string path,
                                                                base::Time creation, base::Time expiry,
                                                                base::Time last_access, bool secure, bool httponly,
                                                                CookieSameSite same_site, CookiePriority priority,
                                                                CookieInclusionStatus* status);

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  const std::string& domain() const { return domain_; }
  const std::string& path() const { return path_; }
  base::Time creation_date() const { return creation_; }
  base::Time expiry_date() const { return expiry_; }
  base::Time last_access_date() const { return last_access_; }
  bool secure() const { return secure_; }
  bool httponly() const { return httponly_; }
  CookieSameSite same_site() const { return same_site_; }
  CookiePriority priority() const { return priority_; }

  void set_creation_date(base::Time time) { creation_ = time; }
  void set_last_access_date(base::Time time) { last_access_ = time; }

  bool IsHostCookie() const { return !domain_.empty() && domain_[0] != '.'; }
  bool IsDomainCookie() const { return !domain_.empty() && domain_[0] == '.'; }
  bool IsPersistent() const { return !expiry_.is_null(); }
  bool IsExpired(base::Time now) const { return IsPersistent() && expiry_ <= now; }
  // The same name, domain and path: one replaces the other.
  bool IsEquivalent(const CanonicalCookie& other) const {
    return name_ == other.name_ && domain_ == other.domain_ && path_ == other.path_;
  }
  // Whether the cookie's domain takes `host` (lower case).
  bool IsDomainMatch(const std::string& host) const;
  // Whether a URL with `url_path` is on the cookie's path (RFC 6265bis 5.1.4).
  bool IsOnPath(const std::string& url_path) const;
  // Whether the cookie goes with a request for `url` with `options`; the reasons why not in the status.
  CookieInclusionStatus IncludeForRequestUrl(const Url& url, const CookieOptions& options) const;
  // The fields make a cookie the store could hold (what CreateSanitizedCookie makes always is).
  bool IsCanonical() const;

 private:
  std::string name_;
  std::string value_;
  std::string domain_;
  std::string path_;
  base::Time creation_;
  base::Time expiry_;
  base::Time last_access_;
  bool secure_ = false;
  bool httponly_ = false;
  CookieSameSite same_site_ = CookieSameSite::kUnspecified;
  CookiePriority priority_ = CookiePriority::kMedium;
};

// Why `url` may not set cookies: it is not valid, or of a scheme other than http(s); an inclusion otherwise.
CookieInclusionStatus CheckCookieSourceUrl(const Url& url);
// Whether cookies may be Secure for `url`: https, or http on a loopback host.
bool IsSecureCookieUrl(const Url& url);
// The schemes whose URLs take cookies: http and https.
bool IsCookieableScheme(const Url& url);
// The default path of a cookie from `url` (RFC 6265bis 5.1.4).
std::string DefaultCookiePath(const Url& url);
// A Cookie header's text for `cookies` in their order: "a=1; b=2" (a cookie without a name adds its value).
std::string CookieLineOf(const std::vector<CanonicalCookie>& cookies);

// A date as the cookie grammar reads it (RFC 6265bis 5.1.1): day, month, year and time in any order; null when
// it has no valid date.
base::Time ParseCookieDate(std::string_view text);

}  // namespace net
