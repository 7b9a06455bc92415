#include "engine/net/site_for_cookies.h"

#include <libpsl.h>

#include "engine/base/strings/string_util.h"
#include "engine/net/ip_endpoint.h"

namespace net {

namespace {

// The newest list the system has (Debian's publicsuffix package), else the one built into the library.
const psl_ctx_t* PublicSuffixList() {
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

std::string RegistrableDomainOf(const std::string& host) {
  std::string lower = base::ToLowerASCII(host);
  // Addresses have no domain to register ("127.0.0.1" is not a name under ".1").
  if (lower.starts_with('[') || IPAddress::FromString(lower).IsValid()) return lower;
  const psl_ctx_t* list = PublicSuffixList();
  const char* domain = list ? psl_registrable_domain(list, lower.c_str()) : nullptr;
  return domain ? std::string(domain) : lower;
}

bool IsPublicSuffix(const std::string& domain) {
  const psl_ctx_t* list = PublicSuffixList();
  return list && psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
}

SiteForCookies SiteForCookies::FromUrl(const Url& url) {
  SiteForCookies site;
  if (!url.is_valid() || url.host().empty()) return site;
  site.scheme_ = url.scheme();
  site.registrable_domain_ = RegistrableDomainOf(url.host());
  return site;
}

Url SiteForCookies::RepresentativeUrl() const {
  if (IsNull()) return Url();
  return Url(scheme_ + "://" + registrable_domain_ + "/");
}

}  // namespace net
