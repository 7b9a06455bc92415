#pragma once

// The network service's integrated-authentication settings (Negotiate, NTLM): the servers it may answer with
// the user's own credentials, and two switches. Process-wide, whoever sets them: every context's loads share
// one network service. No Negotiate or NTLM challenge is answered here; the settings are kept for those who
// read them back.
//
//   net::SetHttpAuthPreferences({.server_allowlist = "*.corp.test"});
//
// Thread-safe.

#include <string>

namespace net {

struct HttpAuthPreferences {
  std::string server_allowlist;
  bool enable_negotiate_port = false;
  bool ntlm_v2_enabled = true;
};

void SetHttpAuthPreferences(HttpAuthPreferences preferences);
HttpAuthPreferences GetHttpAuthPreferences();

}  // namespace net
