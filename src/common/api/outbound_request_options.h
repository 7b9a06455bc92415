#pragma once

// The options of a script's outbound request, read into the request record it starts with:
//
//   verb, href (else TypeError "Invalid URL"), referrer, referrerMode, site, userInitiated, manner,
//   resourceRole, credentialPolicy, addedHeaders, caching, withSessionCookies, skipSchemeHandlers, body
//
// Names of the four tables (referrer policies, request modes, destinations, cache modes, credentials) are read
// as the engine names its enumerations; an unknown name is ignored.

#include <v8.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/net/origin.h"
#include "engine/net/resource_request.h"
#include "engine/net/site_for_cookies.h"
#include "engine/net/url.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"

namespace api {

// Script-visible texts of the request factory.
inline constexpr char kRequestOptionsError[] = "The request options must be a dictionary (an object)";
inline constexpr char kInvalidUrlError[] = "Invalid URL";
inline constexpr char kInvalidHeaderError[] = "Invalid request header: ";

// The runtime's own option bit: the request skips the custom schemes' handlers.
inline constexpr uint32_t kBypassSchemeHandlersBit = 0x40000000;

// The engine's numbers of a request's credentials modes.
enum class CredentialsMode : int32_t { kOmit = 0, kSameOrigin = 1, kInclude = 2 };

struct OutboundRequestOptions {
  net::ResourceRequest request;
  // What the request says of itself beyond the engine's record here (kept with the request, grown on restarts).
  std::vector<net::Url> url_chain;
  net::SiteForCookies site_for_cookies;
  std::optional<net::Origin> request_initiator;
  // content::ReferrerPolicy's numbers; 1 the default.
  int32_t referrer_policy = 1;
  // The cache mode's load-flag word (0x1 .. 0x10, 0xa, 0xc).
  int32_t load_flags = 0;
  // The request mode and destination by the net module's tables.
  int32_t mode = 0;
  int32_t destination = 0;
  CredentialsMode credentials_mode = CredentialsMode::kInclude;
  std::optional<bool> has_user_activation;
  // The loader options (the engine's, and kBypassSchemeHandlersBit).
  uint32_t option_word = 0;
  // The "body" function, for a chunked upload; empty for none.
  v8::Local<v8::Function> body_function;
};

// Reads `options` into `out`. False after throwing one of the TypeErrors above.
bool ReadOutboundRequestOptions(binding::ErrorRaiser errors, binding::Dictionary options, OutboundRequestOptions* out);

}  // namespace api
