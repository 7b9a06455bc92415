#pragma once

// A pattern that URLs match or not, as web-request filters give them:
//
//   <all_urls>                      every URL
//   <scheme>://<host>[:<port>]<path>
//     scheme  "*" (http, https, ws and wss) or one scheme by name
//     host    "*" (any host), "*.<domain>" (the domain and its subdomains) or one host; empty only for file URLs
//     port    digits or "*"; absent: any port
//     path    starts with "/"; each "*" stands for any run of characters, and the URL's query belongs to its path
//
//   net::UrlPattern pattern;
//   if (pattern.Parse("*://*.example.test/api/*") == net::UrlPattern::ParseResult::kSuccess) ...
//   pattern.MatchesUrl(net::Url("https://a.example.test/api/v1?x=1"));  // true
//
// Scheme and host compare without case, as URLs keep them in lower case.

#include <compare>
#include <string>
#include <string_view>

#include "engine/net/url.h"

namespace net {

class UrlPattern {
 public:
  enum class ParseResult {
    kSuccess,
    kMissingSchemeSeparator,
    kInvalidScheme,
    kEmptyHost,
    kInvalidHostWildcard,
    kInvalidPort,
    kMissingPath,
  };

  static constexpr std::string_view kAllUrls = "<all_urls>";

  // What went wrong, as one sentence.
  static std::string_view ParseResultText(ParseResult result);

  // Replaces what the pattern held; after a failure the pattern matches nothing.
  ParseResult Parse(std::string_view text);

  bool MatchesUrl(const Url& url) const;

  // The text it was parsed from.
  const std::string& text() const { return text_; }

  friend bool operator==(const UrlPattern& a, const UrlPattern& b) { return a.text_ == b.text_; }
  friend std::strong_ordering operator<=>(const UrlPattern& a, const UrlPattern& b) { return a.text_ <=> b.text_; }

 private:
  bool MatchesHost(std::string_view host) const;
  bool MatchesPort(const Url& url) const;

  std::string text_;
  bool valid_ = false;
  bool all_urls_ = false;
  // "*" or a scheme in lower case.
  std::string scheme_;
  // Without the "*." of a subdomain pattern.
  std::string host_;
  bool any_host_ = false;
  bool subdomains_ = false;
  // Empty: any port.
  std::string port_;
  std::string path_;
};

}  // namespace net
