#pragma once

// What a document's fetch() and XMLHttpRequest may ask for and read. A request may start when its scheme is one
// scripts fetch (http, https, data, and those registered for the fetch API); file URLs only from file
// documents, which read their application's files as their own. An answer is readable when it comes from the
// document's own origin or from a data: URL, or when a CORS-enabled answer names the document's origin (or
// "*") in Access-Control-Allow-Origin; the no-cors mode of fetch() gets an opaque answer instead. Refusals carry
// the text the page's console shows. Preflights are the network service's.

#include <optional>
#include <string>
#include <string_view>

#include "engine/net/origin.h"
#include "engine/net/url.h"
#include "engine/renderer/web/resource_fetch.h"

namespace web {

// Who asks: the name in the console text.
enum class FetchApi { kFetch, kXmlHttpRequest };
enum class FetchMode { kCors, kNoCors, kSameOrigin };
enum class ResponseTainting { kBasic, kCors, kOpaque };

struct FetchDecision {
  // Empty when allowed; else the console's text.
  std::optional<std::string> refusal;
  ResponseTainting tainting = ResponseTainting::kBasic;
};

// The value of the Origin header that `document_origin` sends: "null" for opaque and file origins.
std::string OriginHeaderValue(const net::Origin& document_origin);

// Before the request starts.
FetchDecision CheckRequestStart(const net::Url& document_url, const net::Origin& document_origin, const net::Url& url,
                                FetchApi api, FetchMode mode);
// Once the answer came from `response.url`.
FetchDecision CheckResponseRead(const net::Origin& document_origin, const net::Url& request_url,
                                const ResourceFetchResponse& response, FetchApi api, FetchMode mode);

}  // namespace web
