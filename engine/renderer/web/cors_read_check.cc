/*
 * Decides for a document's script requests whether they may start and whether their answer may be
 * read. CheckRequestStart looks at the scheme and the same-origin mode before anything is sent;
 * CheckResponseRead looks at where the answer came from and, across origins, at its headers. Both
 * return a FetchDecision whose refusal text, when set, means no. Neither keeps state, so the
 * caller passes the document's origin, the API and the mode each time.
 */
#include "engine/renderer/web/cors_read_check.h"

#include "engine/base/strings/string_util.h"
#include "engine/renderer/web/scheme_registry.h"

namespace web {
namespace {

bool IsHttpUrl(const net::Url& url) { return url.SchemeIs("http") || url.SchemeIs("https"); }

std::string ApiName(FetchApi api) { return api == FetchApi::kFetch ? "fetch" : "XMLHttpRequest"; }

bool IsFetchScheme(const net::Url& url) {
  // File URLs pass here only because CheckRequestStart has already turned them away for documents
  // that are not file ones.
  return IsHttpUrl(url) || url.SchemeIs("data") || url.SchemeIs("blob") || url.SchemeIsFile() ||
         IsSchemeRegistered(SchemeBehaviour::kFetchApi, url.scheme());
}

bool IsCorsScheme(const net::Url& url) {
  return IsHttpUrl(url) || IsSchemeRegistered(SchemeBehaviour::kCorsEnabled, url.scheme());
}

// The header's value as the answer gives it; none when absent.
std::optional<std::string> HeaderValue(const HeaderList& headers, std::string_view name) {
  // Names match without regard to case, and the first match wins: a repeated header's later values
  // are not looked at.
  for (const auto& [header, value] : headers) {
    if (base::EqualsCaseInsensitiveASCII(header, name)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string OriginHeaderValue(const net::Origin& document_origin) {
  if (document_origin.opaque() || document_origin.scheme() == "file") return "null";
  return document_origin.Serialize();
}

FetchDecision CheckRequestStart(const net::Url& document_url, const net::Origin& document_origin, const net::Url& url,
                                FetchApi api, FetchMode mode) {
  FetchDecision decision;
  // This must come before the scheme check, which lets file URLs through.
  if (url.SchemeIsFile() && !document_url.SchemeIsFile()) {
    decision.refusal = "Not allowed to load local resource: " + url.spec();
    return decision;
  }
  if (!IsFetchScheme(url)) {
    decision.refusal =
        api == FetchApi::kFetch
            ? "Fetch API cannot load " + url.spec() + ". URL scheme \"" + url.scheme() + "\" is not supported."
            : "Cross origin requests are only supported for protocol schemes: http, data, https.";
    return decision;
  }
  if (mode == FetchMode::kSameOrigin && !url.SchemeIs("data") &&
      !net::Origin::Create(url).IsSameOriginWith(document_origin)) {
    decision.refusal = "Fetch API cannot load " + url.spec() +
                       ". Request mode is \"same-origin\" but the URL's origin is not same as the request origin " +
                       OriginHeaderValue(document_origin) + ".";
  }
  return decision;
}

FetchDecision CheckResponseRead(const net::Origin& document_origin, const net::Url& request_url,
                                const ResourceFetchResponse& response, FetchApi api, FetchMode mode) {
  FetchDecision decision;
  // After a redirect the answer's URL counts, not the one asked for: a same-origin request that
  // ended on another origin needs that origin's consent.
  const net::Url& url = response.url.is_valid() ? response.url : request_url;
  if (url.SchemeIs("data") || net::Origin::Create(url).IsSameOriginWith(document_origin)) return decision;
  // Only fetch() gets an opaque answer; an XMLHttpRequest passed with kNoCors goes on to the
  // header check.
  if (mode == FetchMode::kNoCors && api == FetchApi::kFetch) {
    decision.tainting = ResponseTainting::kOpaque;
    return decision;
  }
  // Set before the checks below, so a refused decision also says kCors; look at the refusal first.
  decision.tainting = ResponseTainting::kCors;
  const std::string prefix = "Access to " + ApiName(api) + " at '" + request_url.spec() + "' from origin '" +
                             OriginHeaderValue(document_origin) + "' has been blocked by CORS policy: ";
  if (!IsCorsScheme(url)) {
    decision.refusal = prefix + "Cross origin requests are only supported for protocol schemes: http, data, https.";
    return decision;
  }
  const std::optional<std::string> allowed = HeaderValue(response.headers, "Access-Control-Allow-Origin");
  // The value must match exactly: a list of two origins is refused even if the document's is among
  // them.
  if (!allowed) {
    decision.refusal = prefix + "No 'Access-Control-Allow-Origin' header is present on the requested resource.";
  } else if (*allowed != "*" && *allowed != OriginHeaderValue(document_origin)) {
    decision.refusal = prefix + "The 'Access-Control-Allow-Origin' header has a value '" + *allowed +
                       "' that is not equal to the supplied origin.";
  }
  return decision;
}

}  // namespace web
