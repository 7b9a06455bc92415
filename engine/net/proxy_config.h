#pragma once

// Which proxy a network context's requests go through: the configuration (direct, auto-detect, a PAC script,
// fixed servers per scheme with a bypass list, or the system's http_proxy/https_proxy/no_proxy), the list it
// gives for a URL, and that list as PAC-style text.
//
//   net::ProxyConfig config{.mode = net::ProxyConfig::Mode::kFixedServers, .rules = "127.0.0.1:3128",
//                           .bypass_rules = "localhost"};
//   std::vector<net::ProxyServer> list;
//   net::ResolveProxyList(config, net::Url("http://a.test/"), &list);   // OK; PROXY 127.0.0.1:3128
//
// Auto-detect finds no script here and goes direct. PAC scripts are not evaluated: a PAC configuration gives
// ERR_MANDATORY_PROXY_CONFIGURATION_FAILED, and its lookups answer "".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/url.h"

namespace net {

struct ProxyConfig {
  enum class Mode { kDirect, kAutoDetect, kPacScript, kFixedServers, kSystem };
  Mode mode = Mode::kDirect;
  // "[<url scheme>=][<proxy scheme>://]<host>[:<port>]", several separated by ";".
  std::string rules;
  // Hosts that go direct, separated by "," or ";": names with "*" wildcards, ".suffix", "host:port", "<local>".
  std::string bypass_rules;
  std::string pac_url;
};

// One hop of a list: a proxy server, or direct when `scheme` is empty.
struct ProxyServer {
  // "http", "https", "socks4" or "socks5"; "" for direct.
  std::string scheme;
  std::string host;
  uint16_t port = 0;

  bool is_direct() const { return scheme.empty(); }
  friend bool operator==(const ProxyServer&, const ProxyServer&) = default;
};

// OK with the hops to try, in order (one direct hop when nothing applies), or
// ERR_MANDATORY_PROXY_CONFIGURATION_FAILED for a PAC script.
int ResolveProxyList(const ProxyConfig& config, const Url& url, std::vector<ProxyServer>* list);

// "DIRECT", "PROXY host:port", "HTTPS host:port", "SOCKS host:port", "SOCKS5 host:port", joined by ";".
std::string ToPacString(const std::vector<ProxyServer>& list);

}  // namespace net
