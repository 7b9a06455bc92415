/*
 * Builds cookies, decides which requests they go with and reads cookie dates. Create parses a
 * Set-Cookie line and CreateSanitizedCookie takes ready fields; both check the source URL first,
 * settle the domain through CookieDomainOf, cap the expiry and run CheckNewCookie on the finished
 * object before giving it out. Refusals are recorded in a CookieInclusionStatus.
 * IncludeForRequestUrl later holds a stored cookie against a request and relies on the domain form
 * set at creation: a leading dot for a domain cookie, none for a host-only one.
 */
#include "engine/net/cookies/canonical_cookie.h"

#include <time.h>

#include <cctype>
#include <utility>
#include <vector>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/site_for_cookies.h"

namespace net {

namespace {

// RFC 6265bis 5.5: a name and value together, and an attribute's value.
constexpr size_t kMaxNameValueBytes = 4096;
constexpr size_t kMaxAttributeValueBytes = 1024;
// RFC 6265bis 5.5: no cookie lasts longer than this from its creation.
constexpr base::TimeDelta kMaxExpiry = base::TimeDelta::FromDays(400);

constexpr std::string_view kSecurePrefix = "__Secure-";
constexpr std::string_view kHostPrefix = "__Host-";

// %x00-08 / %x0A-1F / %x7F: what no cookie line may hold (a horizontal tab may).
bool HasControlCharacter(std::string_view text) {
  // Unsigned, because with a signed char the bytes from 0x80 up would be negative and count as
  // below 0x20.
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
  }
  return false;
}

std::string_view TrimSpaceAndTab(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string HostOf(const Url& url) {
  std::string host = base::ToLowerASCII(url.host());
  // An IPv6 host loses its brackets, "[::1]" becoming "::1", the form that IPAddress::FromString
  // is given below.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host.ends_with(".localhost")) return true;
  const IPAddress address = IPAddress::FromString(host);
  if (address.IsIPv4()) return address.bytes()[0] == 127;
  if (address.IsIPv6()) return address.bytes() == IPAddress::FromString("::1").bytes();
  return false;
}

// The domain a cookie of `url` gets from its Domain attribute ("" for none): the host for a host-only cookie,
// "." + the attribute for a domain cookie; false with the reason when the attribute does not fit the host.
bool CookieDomainOf(const Url& url, std::string_view attribute, std::string* domain, CookieInclusionStatus* status) {
  const std::string host = HostOf(url);
  std::string wanted = base::ToLowerASCII(attribute);
  // One leading dot means nothing: ".example.com" and "example.com" ask for the same domain, and
  // "." alone is the same as no attribute.
  if (wanted.starts_with('.')) wanted.erase(0, 1);
  if (wanted.empty()) {
    if (host.empty()) {
      status->AddExclusionReason(CookieInclusionStatus::kInvalidDomain);
      return false;
    }
    *domain = host;
    return true;
  }
  for (unsigned char c : wanted) {
    if (c >= 0x80) {
      status->AddExclusionReason(CookieInclusionStatus::kNonAsciiDomain);
      return false;
    }
  }
  // An address is its own only domain.
  if (IPAddress::FromString(host).IsValid()) {
    if (wanted != host) {
      status->AddExclusionReason(CookieInclusionStatus::kInvalidDomain);
      return false;
    }
    *domain = host;
    return true;
  }
  // The dot in the comparison keeps labels whole: "example.com" fits "a.example.com" but not
  // "badexample.com".
  if (host != wanted && !host.ends_with("." + wanted)) {
    status->AddExclusionReason(CookieInclusionStatus::kInvalidDomain);
    return false;
  }
  if (IsPublicSuffix(wanted)) {
    // A public suffix may name only the host itself, which then gets a host-only cookie.
    if (wanted != host) {
      status->AddExclusionReason(CookieInclusionStatus::kPublicSuffixDomain);
      return false;
    }
    *domain = host;
    return true;
  }
  *domain = "." + wanted;
  return true;
}

// Case is ignored, so "__host-id" is held to the same rules as "__Host-id".
bool HasPrefix(std::string_view name, std::string_view prefix) {
  return base::StartsWith(name, prefix, base::CompareCase::INSENSITIVE_ASCII);
}

// The checks every new cookie passes, whatever it was made from.
void CheckNewCookie(const Url& url, const CanonicalCookie& cookie, CookieInclusionStatus* status) {
  // Nothing stops at the first failure: the reasons that apply add up, and the caller looks at the
  // status afterwards.
  if (cookie.secure() && !IsSecureCookieUrl(url)) status->AddExclusionReason(CookieInclusionStatus::kSecureOnly);
  if (cookie.same_site() == CookieSameSite::kNoRestriction && !cookie.secure()) {
    status->AddExclusionReason(CookieInclusionStatus::kSameSiteNoneInsecure);
  }
  const bool secure_prefix_met = cookie.secure() && IsSecureCookieUrl(url);
  if (HasPrefix(cookie.name(), kSecurePrefix) && !secure_prefix_met) {
    status->AddExclusionReason(CookieInclusionStatus::kInvalidPrefix);
  }
  if (HasPrefix(cookie.name(), kHostPrefix) && (!secure_prefix_met || !cookie.IsHostCookie() || cookie.path() != "/")) {
    status->AddExclusionReason(CookieInclusionStatus::kInvalidPrefix);
  }
}

base::Time CappedExpiry(base::Time creation, base::Time expiry) {
  // A null expiry marks a session cookie and must stay null; a real one 500 days after creation is
  // cut to 400.
  if (expiry.is_null()) return expiry;
  const base::Time latest = creation + kMaxExpiry;
  return expiry > latest ? latest : expiry;
}

}  // namespace

// Stores the fields as given, without a check. The two factory functions check before they hand a
// cookie out, and IsCanonical can test one made directly.
CanonicalCookie::CanonicalCookie(std::string name, std::string value, std::string domain, std::string path,
                                 base::Time creation, base::Time expiry, base::Time last_access, bool secure,
                                 bool httponly, CookieSameSite same_site, CookiePriority priority)
    : name_(std::move(name)),
      value_(std::move(value)),
      domain_(std::move(domain)),
      path_(std::move(path)),
      creation_(creation),
      expiry_(expiry),
      last_access_(last_access),
      secure_(secure),
      httponly_(httponly),
      same_site_(same_site),
      priority_(priority) {}

// static
std::unique_ptr<CanonicalCookie> CanonicalCookie::Create(const Url& url, std::string_view line, base::Time now,
                                                         CookieInclusionStatus* status) {
  *status = CheckCookieSourceUrl(url);
  if (!status->IsInclude()) return nullptr;
  if (HasControlCharacter(line)) {
    status->AddExclusionReason(CookieInclusionStatus::kDisallowedCharacter);
    return nullptr;
  }
  // Views into `line`, split at each ";": "a=1; Secure" gives "a=1" and " Secure". Even an empty
  // line gives one part, so parts[0] exists.
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = line.find(';', start);
    parts.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A pair without "=" is a value with an empty name.
  std::string_view name, value = parts[0];
  // Only the first "=" divides: "a=b=c" is the name "a" with the value "b=c".
  if (const size_t equals = parts[0].find('='); equals != std::string_view::npos) {
    name = parts[0].substr(0, equals);
    value = parts[0].substr(equals + 1);
  }
  name = TrimSpaceAndTab(name);
  value = TrimSpaceAndTab(value);
  if (name.empty() && value.empty()) {
    status->AddExclusionReason(CookieInclusionStatus::kNoNameOrValue);
    return nullptr;
  }
  if (name.size() + value.size() > kMaxNameValueBytes) {
    status->AddExclusionReason(CookieInclusionStatus::kNameValueTooLong);
    return nullptr;
  }

  // Optional, so that a missing attribute differs from one that gives the epoch. For these two, a
  // repeated attribute that cannot be read leaves the earlier value.
  std::optional<base::Time> expires, max_age;
  std::string_view domain_attribute;
  std::optional<std::string> path;
  bool secure = false, httponly = false;
  CookieSameSite same_site = CookieSameSite::kUnspecified;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view key = parts[i], attribute_value;
    if (const size_t equals = key.find('='); equals != std::string_view::npos) {
      attribute_value = TrimSpaceAndTab(key.substr(equals + 1));
      key = key.substr(0, equals);
    }
    key = TrimSpaceAndTab(key);
    // Too long a value drops this attribute only; an earlier one of the same name stays in force.
    if (attribute_value.size() > kMaxAttributeValueBytes) continue;
    auto is = [&](std::string_view wanted) { return base::EqualsCaseInsensitiveASCII(key, wanted); };
    if (is("expires")) {
      base::Time date = ParseCookieDate(attribute_value);
      if (!date.is_null()) expires = date;
    } else if (is("max-age")) {
      // A first character other than a digit or "-" makes the attribute void: "+60" is ignored.
      if (attribute_value.empty() ||
          !(std::isdigit(static_cast<unsigned char>(attribute_value[0])) || attribute_value[0] == '-')) {
        continue;
      }
      int64_t seconds = 0;
      if (!base::StringToInt64(attribute_value, &seconds)) {
        // Digits beyond the integer's range: as long or as short as a cookie can be.
        seconds = attribute_value[0] == '-' ? -1 : kMaxExpiry.InSeconds();
      }
      // Zero or less gives the epoch, a moment already past, so the cookie has expired. Seconds
      // are capped before they are added to `now`, so a huge count cannot overflow the time.
      max_age = seconds <= 0 ? base::Time::UnixEpoch()
                             : now + base::TimeDelta::FromSeconds(std::min(seconds, kMaxExpiry.InSeconds()));
    } else if (is("domain")) {
      if (!attribute_value.empty()) domain_attribute = attribute_value;
    } else if (is("path")) {
      // A Path that does not start with "/" clears an earlier one, so the default path applies,
      // whereas an empty Domain leaves the earlier one standing.
      path = attribute_value.starts_with('/') ? std::optional<std::string>(std::string(attribute_value)) : std::nullopt;
    } else if (is("secure")) {
      secure = true;
    } else if (is("httponly")) {
      httponly = true;
    } else if (is("samesite")) {
      if (base::EqualsCaseInsensitiveASCII(attribute_value, "none")) {
        same_site = CookieSameSite::kNoRestriction;
      } else if (base::EqualsCaseInsensitiveASCII(attribute_value, "lax")) {
        same_site = CookieSameSite::kLax;
      } else if (base::EqualsCaseInsensitiveASCII(attribute_value, "strict")) {
        same_site = CookieSameSite::kStrict;
      }
    }
  }

  std::string domain;
  if (!CookieDomainOf(url, domain_attribute, &domain, status)) return nullptr;
  // Max-Age wins over Expires wherever it stands in the line. With neither, the time is null and
  // the cookie lasts for the session.
  const base::Time expiry = max_age ? *max_age : expires.value_or(base::Time());
  auto cookie = std::make_unique<CanonicalCookie>(std::string(name), std::string(value), std::move(domain),
                                                  path.value_or(DefaultCookiePath(url)), now, CappedExpiry(now, expiry),
                                                  now, secure, httponly, same_site);
  CheckNewCookie(url, *cookie, status);
  if (!status->IsInclude()) return nullptr;
  return cookie;
}

// static
std::unique_ptr<CanonicalCookie> CanonicalCookie::CreateSanitizedCookie(
    const Url& url, std::string name, std::string value, std::string domain, std::string path, base::Time creation,
    base::Time expiry, base::Time last_access, bool secure, bool httponly, CookieSameSite same_site,
    CookiePriority priority, CookieInclusionStatus* status) {
  *status = CheckCookieSourceUrl(url);
  // Only a bad URL ends this at once. The field checks below add up their reasons before the
  // status is looked at again.
  if (!status->IsInclude()) return nullptr;
  // What a Set-Cookie line could not carry: a name with "=" or ";", a value with ";", control characters.
  if (HasControlCharacter(name) || HasControlCharacter(value) || name.find_first_of("=;") != std::string::npos ||
      value.find(';') != std::string::npos) {
    status->AddExclusionReason(CookieInclusionStatus::kDisallowedCharacter);
  }
  if (name.empty() && value.empty()) status->AddExclusionReason(CookieInclusionStatus::kNoNameOrValue);
  if (name.size() + value.size() > kMaxNameValueBytes) {
    status->AddExclusionReason(CookieInclusionStatus::kNameValueTooLong);
  }
  if (path.empty()) {
    path = DefaultCookiePath(url);
  } else if (!path.starts_with('/') || HasControlCharacter(path) || path.find(';') != std::string::npos) {
    status->AddExclusionReason(CookieInclusionStatus::kInvalidPath);
  }
  std::string canonical_domain;
  // The return value can be left aside: on failure the function has added a reason, which the next
  // line sees.
  CookieDomainOf(url, domain, &canonical_domain, status);
  if (!status->IsInclude()) return nullptr;
  const base::Time now = base::Time::Now();
  // Settled before the cookie is built, since the cap on the expiry counts from the creation time,
  // not from now.
  if (creation.is_null()) creation = now;
  if (last_access.is_null()) last_access = creation;
  auto cookie = std::make_unique<CanonicalCookie>(std::move(name), std::move(value), std::move(canonical_domain),
                                                  std::move(path), creation, CappedExpiry(creation, expiry),
                                                  last_access, secure, httponly, same_site, priority);
  CheckNewCookie(url, *cookie, status);
  if (!status->IsInclude()) return nullptr;
  return cookie;
}

bool CanonicalCookie::IsDomainMatch(const std::string& host) const {
  if (IsHostCookie()) return host == domain_;
  if (!IsDomainCookie()) return false;
  // With the domain ".example.com", the part after the dot matches "example.com" itself, and the
  // whole matches "a.example.com" but not "badexample.com".
  return host == std::string_view(domain_).substr(1) || host.ends_with(domain_);
}

bool CanonicalCookie::IsOnPath(const std::string& url_path) const {
  if (url_path == path_) return true;
  if (!url_path.starts_with(path_)) return false;
  // "/docs" covers "/docs/a" but not "/docsearch". The index is in range: the URL's path starts
  // with path_ and is not equal to it, so it is longer.
  return path_.ends_with('/') || url_path[path_.size()] == '/';
}

CookieInclusionStatus CanonicalCookie::IncludeForRequestUrl(const Url& url, const CookieOptions& options) const {
  CookieInclusionStatus status;
  if (httponly_ && !options.include_httponly) status.AddExclusionReason(CookieInclusionStatus::kHttpOnly);
  if (secure_ && !IsSecureCookieUrl(url)) status.AddExclusionReason(CookieInclusionStatus::kSecureOnly);
  if (!IsDomainMatch(HostOf(url))) status.AddExclusionReason(CookieInclusionStatus::kDomainMismatch);
  if (!IsOnPath(url.path().empty() ? "/" : url.path())) {
    status.AddExclusionReason(CookieInclusionStatus::kNotOnPath);
  }
  // Without the same-site option only kNoRestriction passes. A cookie that names no SameSite mode
  // is refused like a Lax one, but under a reason of its own.
  if (!options.same_site) {
    switch (same_site_) {
      case CookieSameSite::kStrict:
        status.AddExclusionReason(CookieInclusionStatus::kSameSiteStrict);
        break;
      case CookieSameSite::kLax:
        status.AddExclusionReason(CookieInclusionStatus::kSameSiteLax);
        break;
      case CookieSameSite::kUnspecified:
        status.AddExclusionReason(CookieInclusionStatus::kSameSiteUnspecifiedTreatedAsLax);
        break;
      case CookieSameSite::kNoRestriction:
        break;
    }
  }
  return status;
}

// Tests the fields alone, without a URL: the prefixes are checked against the stored secure flag
// and not against an origin, and sizes and expiry are not tested.
bool CanonicalCookie::IsCanonical() const {
  if (HasControlCharacter(name_) || HasControlCharacter(value_)) return false;
  if (name_.find_first_of("=;") != std::string::npos || value_.find(';') != std::string::npos) return false;
  if (name_.empty() && value_.empty()) return false;
  if (domain_.empty() || domain_ == "." || !path_.starts_with('/')) return false;
  if (HasPrefix(name_, kSecurePrefix) && !secure_) return false;
  if (HasPrefix(name_, kHostPrefix) && (!secure_ || !IsHostCookie() || path_ != "/")) return false;
  return true;
}

CookieInclusionStatus CheckCookieSourceUrl(const Url& url) {
  CookieInclusionStatus status;
  if (!url.is_valid()) {
    status.AddExclusionReason(CookieInclusionStatus::kInvalidUrl);
  } else if (!IsCookieableScheme(url)) {
    status.AddExclusionReason(CookieInclusionStatus::kNonCookieableScheme);
  }
  return status;
}

// Plain http and ws count as secure for a loopback host, so a server on localhost can use Secure
// cookies without TLS.
bool IsSecureCookieUrl(const Url& url) {
  if (url.SchemeIs("https") || url.SchemeIs("wss")) return true;
  return (url.SchemeIs("http") || url.SchemeIs("ws")) && IsLoopbackHost(HostOf(url));
}

bool IsCookieableScheme(const Url& url) { return url.SchemeIs("http") || url.SchemeIs("https"); }

// Takes everything before the last slash: "/a/b/c" gives "/a/b", "/a/" gives "/a", and "/a" gives
// "/".
std::string DefaultCookiePath(const Url& url) {
  const std::string& path = url.path();
  if (!path.starts_with('/')) return "/";
  const size_t last_slash = path.rfind('/');
  if (last_slash == 0) return "/";
  return path.substr(0, last_slash);
}

std::string CookieLineOf(const std::vector<CanonicalCookie>& cookies) {
  std::string line;
  for (const CanonicalCookie& cookie : cookies) {
    if (!line.empty()) line += "; ";
    // A cookie with an empty name goes out as its bare value, without "=", the same form that
    // Create reads as nameless.
    if (!cookie.name().empty()) line += cookie.name() + "=";
    line += cookie.value();
  }
  return line;
}

// Splits the text into tokens and lets each fill the first open field it fits, tried as time, day,
// month, year; tokens that fit none are skipped. "Wed, 09 Jun 2021 10:18:14 GMT" gives day 9,
// month 6, year 2021 and the time, while "Wed" and "GMT" drop out. The result is in UTC whatever
// zone the text names, and null when a field is missing or out of range.
base::Time ParseCookieDate(std::string_view text) {
  auto is_delimiter = [](unsigned char c) {
    // The colon, 0x3a, is not in these ranges, so "10:18:14" stays one token; "-" is, so
    // "09-Jun-2021" splits into three.
    return c == 0x09 || (c >= 0x20 && c <= 0x2f) || (c >= 0x3b && c <= 0x40) || (c >= 0x5b && c <= 0x60) ||
           (c >= 0x7b && c <= 0x7e);
  };
  // Digits at the token's start: how many, and their value.
  auto leading_digits = [](std::string_view token, size_t* count) {
    int value = 0;
    *count = 0;
    while (*count < token.size() && std::isdigit(static_cast<unsigned char>(token[*count]))) {
      value = value * 10 + (token[*count] - '0');
      // Stops at five digits: enough for the callers to see that the run is too long, and too few
      // to overflow `value`.
      if (++*count > 4) break;
    }
    return value;
  };
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  std::optional<int> hour, minute, second, day, month, year;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_delimiter(static_cast<unsigned char>(text[i]))) ++i;
    size_t end = i;
    while (end < text.size() && !is_delimiter(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view token = text.substr(i, end - i);
    i = end;
    if (token.empty()) continue;
    size_t count = 0;
    if (!hour) {
      // hms-time: 1*2DIGIT ":" 1*2DIGIT ":" 1*2DIGIT, then anything.
      size_t a = 0, b = 0, c = 0;
      const int h = leading_digits(token, &a);
      if (a >= 1 && a <= 2 && a < token.size() && token[a] == ':') {
        const std::string_view rest = token.substr(a + 1);
        const int m = leading_digits(rest, &b);
        if (b >= 1 && b <= 2 && b < rest.size() && rest[b] == ':') {
          const int s = leading_digits(rest.substr(b + 1), &c);
          if (c >= 1 && c <= 2) {
            hour = h, minute = m, second = s;
            continue;
          }
        }
      }
    }
    if (!day) {
      const int value = leading_digits(token, &count);
      // "2021" has too many digits for a day and falls through to the year. While the day is open,
      // a two-digit number is taken as the day, so a two-digit year has to come after it.
      if (count >= 1 && count <= 2 &&
          (count == token.size() || !std::isdigit(static_cast<unsigned char>(token[count])))) {
        day = value;
        continue;
      }
    }
    if (!month && token.size() >= 3) {
      // Three letters decide, so "June" is read as "jun".
      const std::string prefix = base::ToLowerASCII(token.substr(0, 3));
      bool found = false;
      for (int m = 0; m < 12; ++m) {
        if (prefix == kMonths[m]) {
          month = m + 1;
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    if (!year) {
      const int value = leading_digits(token, &count);
      if (count >= 2 && count <= 4 &&
          (count == token.size() || !std::isdigit(static_cast<unsigned char>(token[count])))) {
        year = value;
        continue;
      }
    }
  }
  // Minute and second are set together with the hour, so testing the hour covers them.
  if (!hour || !day || !month || !year) return base::Time();
  int full_year = *year;
  // 94 becomes 1994 and 21 becomes 2021. A year such as 121 is left as it is and fails the 1601
  // test below.
  if (full_year >= 70 && full_year <= 99) full_year += 1900;
  if (full_year >= 0 && full_year <= 69) full_year += 2000;
  if (*day < 1 || *day > 31 || full_year < 1601 || *hour > 23 || *minute > 59 || *second > 59) return base::Time();
  struct tm parts = {};
  parts.tm_year = full_year - 1900;
  parts.tm_mon = *month - 1;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  // timegm reads the fields as UTC and normalizes them in place: Feb 31 of 2021 turns into Mar 3,
  // which the next test notices as day 3 instead of 31.
  const time_t seconds = timegm(&parts);
  // A day past its month's end ("Feb 31") is no date.
  if (parts.tm_mday != *day) return base::Time();
  // The epoch itself is a date, not the null time FromTimeT makes of it.
  return base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(seconds);
}

}  // namespace net
