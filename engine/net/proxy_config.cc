/*
 * Decides which proxies a URL's request goes through and writes such a list as PAC-style text.
 * ResolveProxyList picks a source by mode: the configured rules, the environment variables, or
 * none. Each source first checks its own bypass list, then parses its servers. Whenever nothing
 * usable results, the list becomes a single direct entry, so a successful call never returns an
 * empty list.
 */
#include "engine/net/proxy_config.h"

#include <cstdlib>
#include <string_view>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"
#include "engine/net/net_errors.h"

namespace net {

namespace {

uint16_t DefaultPort(std::string_view scheme) {
  if (scheme == "https") return 443;
  if (scheme == "socks4" || scheme == "socks5") return 1080;
  return 80;
}

std::vector<std::string> Tokens(std::string_view text, std::string_view separators) {
  return base::SplitString(text, separators, base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
}

// "[scheme://]host[:port]"; "socks" is SOCKS v4. False when there is no host.
bool ParseServer(std::string_view text, std::string_view default_scheme, ProxyServer* server) {
  server->scheme = std::string(default_scheme);
  if (size_t separator = text.find("://"); separator != std::string_view::npos) {
    server->scheme = base::ToLowerASCII(text.substr(0, separator));
    if (server->scheme == "socks") server->scheme = "socks4";
    text.remove_prefix(separator + 3);
  }
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  server->port = DefaultPort(server->scheme);
  std::string_view host = text;
  const size_t colon = text.rfind(':');
  const size_t bracket = text.rfind(']');
  // A colon starts a port only after the closing bracket: "[::1]:8080" splits into "[::1]" and
  // 8080, while "[::1]" keeps the default port.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    int port = 0;
    if (!base::StringToInt(text.substr(colon + 1), &port) || port <= 0 || port > 65535) return false;
    server->port = static_cast<uint16_t>(port);
    host = text.substr(0, colon);
  }
  // The host is stored without brackets; ToPacString puts them back.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  server->host = base::ToLowerASCII(host);
  return !server->host.empty();
}

// Matches the whole text, with "*" standing for any run of characters, even none. Each "*" tries
// every remaining suffix by recursion. Letters are compared as they are, so callers lower-case
// both sides first.
bool MatchesPattern(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (size_t i = 0; i <= text.size(); ++i) {
      if (MatchesPattern(pattern.substr(1), text.substr(i))) return true;
    }
    return false;
  }
  return !text.empty() && pattern.front() == text.front() && MatchesPattern(pattern.substr(1), text.substr(1));
}

int UrlPort(const Url& url) {
  int port = 0;
  if (base::StringToInt(url.port(), &port)) return port;
  return url.SchemeIs("https") ? 443 : 80;
}

std::string UrlHost(const Url& url) {
  std::string_view host = url.host();
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return base::ToLowerASCII(host);
}

// The first matching rule decides. A rule may be limited to a scheme and to a port; a rule failing
// either limit is skipped and the next one is tried.
bool Bypassed(std::string_view rules, const Url& url) {
  const std::string host = UrlHost(url);
  for (const std::string& rule : Tokens(rules, ",;")) {
    std::string_view pattern = rule;
    if (size_t separator = pattern.find("://"); separator != std::string_view::npos) {
      if (pattern.substr(0, separator) != url.scheme()) continue;
      pattern.remove_prefix(separator + 3);
    }
    if (pattern == "<local>") {
      // "<local>" covers plain names such as "intranet"; the colon test keeps IPv6 addresses out,
      // since they have no dots either.
      if (host.find('.') == std::string::npos && host.find(':') == std::string::npos) return true;
      continue;
    }
    const size_t colon = pattern.rfind(':');
    // Only a lone colon separates a port, so the bare IPv6 address "::1" stays whole as a pattern.
    if (colon != std::string_view::npos && pattern.find(']') == std::string_view::npos && pattern.find(':') == colon) {
      int port = 0;
      if (!base::StringToInt(pattern.substr(colon + 1), &port) || port != UrlPort(url)) continue;
      pattern = pattern.substr(0, colon);
    }
    std::string lower = base::ToLowerASCII(pattern);
    // ".a.test" becomes "*.a.test", which matches "x.a.test" but not "a.test" itself, unlike the
    // same entry in no_proxy.
    if (!lower.empty() && lower.front() == '.') lower = "*" + lower;
    if (MatchesPattern(lower, host)) return true;
  }
  return false;
}

// no_proxy: "*", or names that match themselves and their subdomains (a leading "." is the same).
bool BypassedBySystem(const std::string& no_proxy, const Url& url) {
  const std::string host = UrlHost(url);
  for (const std::string& entry : Tokens(no_proxy, ",")) {
    if (entry == "*") return true;
    std::string name = base::ToLowerASCII(entry);
    if (!name.empty() && name.front() == '.') name.erase(0, 1);
    // The added dot keeps "a.test" from matching "xa.test" while "x.a.test" still matches.
    if (host == name || (host.size() > name.size() && host.ends_with("." + name))) return true;
  }
  return false;
}

// The lower-case name wins over the upper-case one. A variable set to nothing counts as unset.
std::string Environment(const char* lower_name) {
  if (const char* value = std::getenv(lower_name); value && *value) return value;
  if (const char* value = std::getenv(base::ToUpperASCII(lower_name).c_str()); value && *value) return value;
  return std::string();
}

// Servers named for the URL's scheme win, then those without a scheme, then the "socks=" ones.
// With "https=a:1;b:2;socks=c:3", an https URL gets a:1 and an http URL b:2; without b:2 the http
// URL would get c:3. `list` must arrive empty, as its emptiness triggers the fallback.
void FixedServers(const ProxyConfig& config, const Url& url, std::vector<ProxyServer>* list) {
  std::vector<ProxyServer> generic, socks;
  for (const std::string& rule : Tokens(config.rules, ";")) {
    std::string_view text = rule;
    std::string url_scheme;
    const size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
      url_scheme = base::ToLowerASCII(base::TrimWhitespaceASCII(text.substr(0, equals), base::TRIM_ALL));
      text = base::TrimWhitespaceASCII(text.substr(equals + 1), base::TRIM_ALL);
    }
    ProxyServer server;
    // An entry that does not parse is skipped and the others still count. A "socks=" server
    // without a scheme of its own is SOCKS v4, on port 1080 unless it names one.
    if (!ParseServer(text, url_scheme == "socks" ? "socks4" : "http", &server)) continue;
    if (url_scheme.empty()) {
      generic.push_back(server);
    } else if (url_scheme == "socks") {
      socks.push_back(server);
    } else if (url_scheme == url.scheme()) {
      list->push_back(server);
    }
  }
  if (list->empty()) *list = !generic.empty() ? generic : socks;
}

}  // namespace

int ResolveProxyList(const ProxyConfig& config, const Url& url, std::vector<ProxyServer>* list) {
  list->clear();
  switch (config.mode) {
    case ProxyConfig::Mode::kPacScript:
      // The list stays empty here, and callers must check the result before using it.
      return ERR_MANDATORY_PROXY_CONFIGURATION_FAILED;
    case ProxyConfig::Mode::kDirect:
    case ProxyConfig::Mode::kAutoDetect:
      break;
    case ProxyConfig::Mode::kFixedServers:
      if (!Bypassed(config.bypass_rules, url)) FixedServers(config, url, list);
      break;
    case ProxyConfig::Mode::kSystem: {
      if (BypassedBySystem(Environment("no_proxy"), url)) break;
      std::string proxy = Environment(url.SchemeIs("https") ? "https_proxy" : "http_proxy");
      // Only a missing scheme variable falls back to all_proxy; one that is set but does not parse
      // ends in a direct connection.
      if (proxy.empty()) proxy = Environment("all_proxy");
      ProxyServer server;
      if (!proxy.empty() && ParseServer(proxy, "http", &server)) list->push_back(server);
      break;
    }
  }
  // Reached by direct and auto-detect modes, bypassed URLs and configurations without a usable
  // server.
  if (list->empty()) list->push_back(ProxyServer());
  return OK;
}

// Keeps the list's order, as in "PROXY a.test:80;DIRECT"; an empty list gives an empty text.
std::string ToPacString(const std::vector<ProxyServer>& list) {
  std::string text;
  for (const ProxyServer& server : list) {
    if (!text.empty()) text += ";";
    if (server.is_direct()) {
      text += "DIRECT";
      continue;
    }
    const char* kind = server.scheme == "https"    ? "HTTPS"
                       : server.scheme == "socks4" ? "SOCKS"
                       : server.scheme == "socks5" ? "SOCKS5"
                                                   : "PROXY";
    // Only an IPv6 host contains a colon, and it needs brackets to stay apart from the port: "::1"
    // with 8080 becomes "[::1]:8080".
    const bool ipv6 = server.host.find(':') != std::string::npos;
    text +=
        std::string(kind) + " " + (ipv6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port);
  }
  return text;
}

}  // namespace net
