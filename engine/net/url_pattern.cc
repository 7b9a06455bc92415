/*
 * Parses a pattern once into scheme, host, port and path, then tests a URL against those parts in
 * that order, with the glob over the path last. Parse starts from an empty pattern and sets valid_
 * only after its last check. MatchesUrl asks for valid_ first, so a pattern that was never parsed,
 * or was refused half-way, cannot match on parts already set.
 */
#include "engine/net/url_pattern.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

// The schemes "*" stands for.
bool IsWildcardScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

// The casts keep bytes above 127 from reaching the ctype functions as negative values, which would
// be undefined behaviour.
bool IsSchemeName(std::string_view scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

std::string ToLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Empty for other schemes, so a pattern with a numeric port matches their URLs only when the URL
// names the port itself.
std::string_view DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  return "";
}

// "*" matches any run of characters; iterative, with one point to go back to, so no input costs more than
// the product of the two lengths.
bool MatchesGlob(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // A mismatch lets the last star take one more character and tries again behind it. For
      // "/a*c" on "/abcbc" the star takes nothing, then "b"; that "c" fits but leaves text over,
      // so the star grows to "bcb" and the final "c" matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// static
std::string_view UrlPattern::ParseResultText(ParseResult result) {
  switch (result) {
    case ParseResult::kSuccess:
      return "Success.";
    case ParseResult::kMissingSchemeSeparator:
      return "The scheme is not followed by \"://\".";
    case ParseResult::kInvalidScheme:
      return "The scheme is neither \"*\" nor a scheme name.";
    case ParseResult::kEmptyHost:
      return "The host is empty.";
    case ParseResult::kInvalidHostWildcard:
      return "A host may hold \"*\" only alone or as its first label.";
    case ParseResult::kInvalidPort:
      return "The port is neither \"*\" nor a number.";
    case ParseResult::kMissingPath:
      return "The path is missing.";
  }
  return "";
}

UrlPattern::ParseResult UrlPattern::Parse(std::string_view text) {
  *this = UrlPattern();
  text_ = std::string(text);
  if (text == kAllUrls) {
    valid_ = all_urls_ = true;
    return ParseResult::kSuccess;
  }
  const size_t separator = text.find("://");
  if (separator == std::string_view::npos) return ParseResult::kMissingSchemeSeparator;
  const std::string scheme = ToLower(text.substr(0, separator));
  if (scheme != "*" && !IsSchemeName(scheme)) return ParseResult::kInvalidScheme;
  std::string_view rest = text.substr(separator + 3);
  const size_t path_start = rest.find('/');
  if (path_start == std::string_view::npos) return ParseResult::kMissingPath;
  std::string_view authority = rest.substr(0, path_start);
  std::string_view port;
  // A port follows the last colon, unless it sits inside a bracketed IPv6 address.
  const size_t colon = authority.rfind(':');
  const size_t bracket = authority.rfind(']');
  // In "[::1]:8080" the last colon comes after the bracket, which gives port "8080"; in "[::1]" it
  // lies inside, so the whole text stays the host.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    // Five digits at most keep std::stoi within int; "70000" passes here and fails the range check
    // below.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (port != "*" && !digits) return ParseResult::kInvalidPort;
    if (digits && std::stoi(std::string(port)) > 65535) return ParseResult::kInvalidPort;
  }
  if (authority.empty() && scheme != "file") return ParseResult::kEmptyHost;
  std::string host = ToLower(authority);
  if (host == "*") {
    any_host_ = true;
    host.clear();
  } else if (host.starts_with("*.")) {
    subdomains_ = true;
    host = host.substr(2);
    if (host.empty()) return ParseResult::kEmptyHost;
  }
  // A valid leading star has been removed by now, so one found here, as in "a.*.test" or
  // "*.*.test", is misplaced.
  if (host.find('*') != std::string::npos) return ParseResult::kInvalidHostWildcard;
  scheme_ = scheme;
  host_ = std::move(host);
  port_ = port == "*" ? std::string() : std::string(port);
  path_ = std::string(rest.substr(path_start));
  valid_ = true;
  return ParseResult::kSuccess;
}

bool UrlPattern::MatchesHost(std::string_view host) const {
  if (any_host_) return true;
  if (host == host_) return true;
  // The dot test keeps "badexample.test" from matching host_ "example.test": the character at 15 -
  // 12 - 1 = 2 is "d". In "a.example.test" it is at 14 - 12 - 1 = 1, the dot.
  return subdomains_ && host.size() > host_.size() && host.ends_with(host_) &&
         host[host.size() - host_.size() - 1] == '.';
}

bool UrlPattern::MatchesPort(const Url& url) const {
  if (port_.empty()) return true;
  const std::string_view port = url.port().empty() ? DefaultPort(url.scheme()) : std::string_view(url.port());
  return port == port_;
}

bool UrlPattern::MatchesUrl(const Url& url) const {
  if (!valid_ || !url.is_valid()) return false;
  if (all_urls_) return true;
  if (scheme_ == "*" ? !IsWildcardScheme(url.scheme()) : url.scheme() != scheme_) return false;
  if (!MatchesHost(url.host()) || !MatchesPort(url)) return false;
  std::string path = url.path();
  // The "?" is part of the matched text: "/api" does not match "/api?x=1", while "/api*" does.
  if (url.has_query()) path += "?" + url.query();
  return MatchesGlob(path_, path);
}

}  // namespace net
