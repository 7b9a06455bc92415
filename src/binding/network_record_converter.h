#pragma once

// Small records of the network service towards script, and host-resolution options from script:
//
//   authentication challenge  { isProxy, scheme, host, port, realm }
//   HTTP version              { major, minor }
//   redirect                  { statusCode, newMethod, newUrl, newSiteForCookies, newReferrer,
//                               insecureSchemeWasUpgraded, isSignedExchangeFallbackRedirect }
//   IP endpoint               { address, family: "ipv4" | "ipv6" | "unspec" } (never a port)
//   resolve options           { queryType: "A" | "AAAA", source: "any" | "dns" | "localOnly" | "mdns" |
//                               "system", cacheUsage: "allowed" | "disallowed" | "staleAllowed",
//                               secureDnsPolicy: "allow" | "disable" }
//
// An option name outside its table keeps the option's default; only a value that is not an object fails.

#include <v8.h>

#include <array>
#include <memory>

#include "engine/net/auth_challenge_info.h"
#include "engine/net/http_version.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/redirect_info.h"
#include "engine/net/resolve_host_parameters.h"
#include "src/binding/converter.h"
#include "src/binding/lookup_enum_by_name.h"

namespace binding {

extern const std::array<EnumNameEntry, 2> DnsQueryTypeNames;
extern const std::array<EnumNameEntry, 5> HostResolverSourceNames;
extern const std::array<EnumNameEntry, 3> CacheUsageNames;
extern const std::array<EnumNameEntry, 2> SecureDnsPolicyNames;

template <>
struct Converter<net::AuthChallengeInfo> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::AuthChallengeInfo& challenge);
};

template <>
struct Converter<net::HttpVersion> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::HttpVersion& version);
};

template <>
struct Converter<net::RedirectInfo> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::RedirectInfo& redirect);
};

template <>
struct Converter<net::IPEndPoint> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::IPEndPoint& endpoint);
};

template <>
struct Converter<std::unique_ptr<net::ResolveHostParameters>> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         std::unique_ptr<net::ResolveHostParameters>* out);
};

}  // namespace binding
