#pragma once

// Where a redirect leads and how the request changes on the way.

#include <string>

#include "engine/net/site_for_cookies.h"
#include "engine/net/url.h"

namespace net {

struct RedirectInfo {
  int status_code = -1;
  std::string new_method;
  Url new_url;
  SiteForCookies new_site_for_cookies;
  std::string new_referrer;
  bool insecure_scheme_was_upgraded = false;
  bool is_signed_exchange_fallback_redirect = false;
};

}  // namespace net
