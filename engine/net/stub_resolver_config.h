#pragma once

// The network service's configuration of its built-in ("stub") host resolver: whether it resolves names
// itself, the secure DNS mode, the DNS-over-HTTPS servers, and whether it asks for the additional record
// types (HTTPS records) as well.
//
//   std::optional<net::DohServer> server = net::ParseDohServerTemplate("https://dns.test/dns-query{?dns}");
//   net::SetStubResolverConfig(config);   // the service's own record; any thread
//
// A server template is a URI template (RFC 8484, 4.1): an https URL with a host once its expressions are
// taken out, whose only variable, when it has one, is `dns` (the server is then asked with GET; without the
// variable, with POST).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/feature_list.h"

namespace net {

// The built-in resolver's default.
inline constexpr base::Feature kAsyncDnsFeature{"AsyncDns", base::FEATURE_ENABLED_BY_DEFAULT};

enum class SecureDnsMode { kOff = 0, kAutomatic = 1, kSecure = 2 };

struct DohServer {
  std::string server_template;
  bool use_post = false;
  friend bool operator==(const DohServer&, const DohServer&) = default;
};

struct StubResolverConfig {
  bool insecure_stub_resolver_enabled = true;
  SecureDnsMode secure_dns_mode = SecureDnsMode::kOff;
  std::vector<DohServer> doh_servers;
  bool additional_dns_types_enabled = true;
};

// None for a template that is not one.
std::optional<DohServer> ParseDohServerTemplate(std::string_view server_template);

void SetStubResolverConfig(const StubResolverConfig& config);
// The defaults until set.
StubResolverConfig GetStubResolverConfig();

}  // namespace net
