#pragma once

// The site of a URL for cookie decisions: its scheme and registrable domain (the public suffix plus one label,
// from the system's public-suffix list), or the host itself when it has none (an IP address, "localhost").
//
//   net::SiteForCookies::FromUrl(net::Url("https://a.b.example.co.uk/x")).RepresentativeUrl()
//       -> "https://example.co.uk/"

#include <string>

#include "engine/net/url.h"

namespace net {

class SiteForCookies {
 public:
  SiteForCookies() = default;
  // An empty site for a URL without a host.
  static SiteForCookies FromUrl(const Url& url);

  bool IsNull() const { return registrable_domain_.empty(); }
  const std::string& scheme() const { return scheme_; }
  const std::string& registrable_domain() const { return registrable_domain_; }
  // scheme://domain/, or an invalid URL for a null site.
  Url RepresentativeUrl() const;

 private:
  std::string scheme_;
  std::string registrable_domain_;
};

// The registrable domain of `host` by the system's public-suffix list; the host itself when it has none.
std::string RegistrableDomainOf(const std::string& host);
// Whether `domain` (lower case, no leading dot) is a public suffix by that list: "com", "co.uk", "test".
bool IsPublicSuffix(const std::string& domain);

}  // namespace net
