/*
 * Turns four kinds of network record into new script objects and reads host-resolution options
 * from a script object. Each ToScript opens an escapable handle scope, fills a fresh dictionary
 * field by field and lets that one object out of the scope. FromScript works the other way: it
 * starts from default-constructed parameters, overwrites the fields whose options are found in the
 * name tables, and hands the result over at the end. The tables store enum values as int32_t, so
 * one entry type serves four different enums.
 */
#include "src/binding/network_record_converter.h"

#include <string_view>
#include <utility>

#include "src/binding/dictionary.h"

namespace binding {

constexpr std::array<EnumNameEntry, 2> DnsQueryTypeNames{{
    EnumName("A", static_cast<int32_t>(net::DnsQueryType::kA)),
    EnumName("AAAA", static_cast<int32_t>(net::DnsQueryType::kAAAA)),
}};
// Entries must stay in name order, and a misplaced one stops the build here. "A" comes before
// "AAAA" because a prefix sorts ahead of the longer name.
static_assert(IsSortedByName(DnsQueryTypeNames));

constexpr std::array<EnumNameEntry, 5> HostResolverSourceNames{{
    EnumName("any", static_cast<int32_t>(net::ResolveHostParameters::Source::kAny)),
    EnumName("dns", static_cast<int32_t>(net::ResolveHostParameters::Source::kDns)),
    EnumName("localOnly", static_cast<int32_t>(net::ResolveHostParameters::Source::kLocalOnly)),
    EnumName("mdns", static_cast<int32_t>(net::ResolveHostParameters::Source::kMulticastDns)),
    EnumName("system", static_cast<int32_t>(net::ResolveHostParameters::Source::kSystem)),
}};
// The order follows the script names, not the enumerators: "mdns" stands between "localOnly" and
// "system" although its enumerator is kMulticastDns.
static_assert(IsSortedByName(HostResolverSourceNames));

constexpr std::array<EnumNameEntry, 3> CacheUsageNames{{
    EnumName("allowed", static_cast<int32_t>(net::ResolveHostParameters::CacheUsage::kAllowed)),
    EnumName("disallowed", static_cast<int32_t>(net::ResolveHostParameters::CacheUsage::kDisallowed)),
    EnumName("staleAllowed", static_cast<int32_t>(net::ResolveHostParameters::CacheUsage::kStaleAllowed)),
}};
static_assert(IsSortedByName(CacheUsageNames));

constexpr std::array<EnumNameEntry, 2> SecureDnsPolicyNames{{
    EnumName("allow", static_cast<int32_t>(net::ResolveHostParameters::SecureDnsPolicy::kAllow)),
    EnumName("disable", static_cast<int32_t>(net::ResolveHostParameters::SecureDnsPolicy::kDisable)),
}};
static_assert(IsSortedByName(SecureDnsPolicyNames));

v8::Local<v8::Value> Converter<net::AuthChallengeInfo>::ToScript(v8::Isolate* isolate,
                                                                 const net::AuthChallengeInfo& challenge) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("isProxy", challenge.is_proxy);
  dict.Set("scheme", challenge.scheme);
  dict.Set("host", challenge.challenger_host);
  dict.Set("port", static_cast<int32_t>(challenge.challenger_port));
  dict.Set("realm", challenge.realm);
  // Handles made in this function die with the scope, so the object has to be escaped to stay
  // valid for the caller.
  return scope.Escape(dict.GetHandle());
}

v8::Local<v8::Value> Converter<net::HttpVersion>::ToScript(v8::Isolate* isolate, const net::HttpVersion& version) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("major", static_cast<int32_t>(version.major));
  dict.Set("minor", static_cast<int32_t>(version.minor));
  return scope.Escape(dict.GetHandle());
}

v8::Local<v8::Value> Converter<net::RedirectInfo>::ToScript(v8::Isolate* isolate, const net::RedirectInfo& redirect) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("statusCode", redirect.status_code);
  dict.Set("newMethod", redirect.new_method);
  // URLs cross to script as their text, not as URL objects.
  dict.Set("newUrl", redirect.new_url.spec());
  dict.Set("newSiteForCookies", redirect.new_site_for_cookies.RepresentativeUrl().spec());
  dict.Set("newReferrer", redirect.new_referrer);
  dict.Set("insecureSchemeWasUpgraded", redirect.insecure_scheme_was_upgraded);
  dict.Set("isSignedExchangeFallbackRedirect", redirect.is_signed_exchange_fallback_redirect);
  return scope.Escape(dict.GetHandle());
}

v8::Local<v8::Value> Converter<net::IPEndPoint>::ToScript(v8::Isolate* isolate, const net::IPEndPoint& endpoint) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("address", endpoint.ToStringWithoutPort());
  switch (endpoint.GetFamily()) {
    case net::ADDRESS_FAMILY_IPV4:
      dict.Set("family", std::string_view("ipv4"));
      break;
    case net::ADDRESS_FAMILY_IPV6:
      dict.Set("family", std::string_view("ipv6"));
      break;
    case net::ADDRESS_FAMILY_UNSPECIFIED:
      dict.Set("family", std::string_view("unspec"));
      break;
  }
  return scope.Escape(dict.GetHandle());
}

bool Converter<std::unique_ptr<net::ResolveHostParameters>>::FromScript(
    v8::Isolate* isolate, v8::Local<v8::Value> value, std::unique_ptr<net::ResolveHostParameters>* out) {
  Dictionary dict;
  // Failing here leaves `*out` untouched, since it is assigned only after the options have been
  // read.
  if (!ConvertFromScript(isolate, value, &dict)) return false;
  auto parameters = std::make_unique<net::ResolveHostParameters>();
  v8::Local<v8::Value> option;
  // The lookup's result is not checked, so a failed lookup does not fail the conversion. With {
  // source: "mdns" } only `source` is looked up, and the other three fields keep the values they
  // were constructed with. The `option` handle is reused from one key to the next, which is fine
  // because each lookup follows its own Get.
  if (dict.Get("queryType", &option)) LookupEnumByName(isolate, option, DnsQueryTypeNames, &parameters->dns_query_type);
  if (dict.Get("source", &option)) LookupEnumByName(isolate, option, HostResolverSourceNames, &parameters->source);
  if (dict.Get("cacheUsage", &option)) LookupEnumByName(isolate, option, CacheUsageNames, &parameters->cache_usage);
  if (dict.Get("secureDnsPolicy", &option)) {
    LookupEnumByName(isolate, option, SecureDnsPolicyNames, &parameters->secure_dns_policy);
  }
  *out = std::move(parameters);
  return true;
}

}  // namespace binding
