/*
 * Turns a script's options object into the record a request starts with, in one pass that stops at
 * the first rejected value. Enumerated options go through ReadName, which looks the script's text
 * up in a name table and stores the number beside it. Only the URL and the added headers are
 * refused with a TypeError here; other options that cannot be read leave the record's value in
 * force. After a false return the record may be partly filled, so it must not be used.
 */
#include "src/common/api/outbound_request_options.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/http_url_loader.h"
#include "engine/net/http_util.h"
#include "engine/net/origin.h"
#include "engine/net/site_for_cookies.h"
#include "src/binding/lookup_enum_by_name.h"

namespace api {
namespace {

using binding::EnumName;

// The engine's referrer policies (content::ReferrerPolicy's numbers), read after ReferrerModeText.
constexpr std::array<binding::EnumNameEntry, 9> kReferrerPolicies{{
    EnumName("default", 1),
    EnumName("no-referrer", 3),
    EnumName("no-referrer-when-downgrade", 2),
    EnumName("origin", 4),
    EnumName("origin-when-cross-origin", 5),
    EnumName("same-origin", 7),
    EnumName("strict-origin", 8),
    EnumName("strict-origin-when-cross-origin", 6),
    EnumName("unsafe-url", 0),
}};
// Entries follow the order of their names, not of their numbers: "unsafe-url" comes last with 0.
// An entry added out of order stops the build.
static_assert(binding::IsSortedByName(kReferrerPolicies));

constexpr std::array<binding::EnumNameEntry, 4> kRequestModes{{
    EnumName("cors", 2),
    EnumName("navigate", 3),
    EnumName("no-cors", 1),
    EnumName("same-origin", 0),
}};
static_assert(binding::IsSortedByName(kRequestModes));

constexpr std::array<binding::EnumNameEntry, 20> kDestinations{{
    EnumName("audio", 1),   EnumName("audioworklet", 2), EnumName("document", 3),       EnumName("embed", 4),
    EnumName("empty", 0),   EnumName("font", 5),         EnumName("frame", 6),          EnumName("iframe", 7),
    EnumName("image", 8),   EnumName("manifest", 9),     EnumName("object", 10),        EnumName("paintworklet", 11),
    EnumName("report", 12), EnumName("script", 13),      EnumName("serviceworker", 14), EnumName("sharedworker", 15),
    EnumName("style", 16),  EnumName("track", 17),       EnumName("video", 18),         EnumName("worker", 19),
}};
static_assert(binding::IsSortedByName(kDestinations));

// The numbers come from CredentialsMode itself, so this table cannot drift from the enumeration.
constexpr std::array<binding::EnumNameEntry, 3> kCredentialsModes{{
    EnumName("include", static_cast<int32_t>(CredentialsMode::kInclude)),
    EnumName("omit", static_cast<int32_t>(CredentialsMode::kOmit)),
    EnumName("same-origin", static_cast<int32_t>(CredentialsMode::kSameOrigin)),
}};
static_assert(binding::IsSortedByName(kCredentialsModes));

// Cache modes by the engine's numbers; numbers 1 to 7 add one load-flag word each (kCacheModeLoadFlags), and
// 6 and 7 have no script name.
constexpr std::array<binding::EnumNameEntry, 6> kCacheModes{{
    EnumName("default", 0),
    EnumName("force-cache", 4),
    EnumName("no-cache", 3),
    EnumName("no-store", 1),
    EnumName("only-if-cached", 5),
    EnumName("reload", 2),
}};
static_assert(binding::IsSortedByName(kCacheModes));
// Indexed by a mode's number, not by its place in the table: "force-cache" is the second entry but
// has number 4, so it selects 0x8. A mode numbered above 7 would need a longer array.
constexpr std::array<int32_t, 8> kCacheModeLoadFlags{0x0, 0x1, 0x2, 0x4, 0x8, 0x10, 0xa, 0xc};

// `strict_origin` and `Strict-Origin` name `strict-origin`.
struct ReferrerModeText {
  void operator()(std::string& text) const {
    binding::LowerCaseAscii()(text);
    for (char& c : text) {
      if (c == '_') c = '-';
    }
  }
};

// The headers of `addedHeaders`, in the object's order; false when a name or a value is not a string, which
// leaves the option out as a whole.
bool ReadHeaderPairs(v8::Isolate* isolate, v8::Local<v8::Object> object,
                     std::vector<std::pair<std::string, std::string>>* out) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> names;
  if (!object
           ->GetOwnPropertyNames(context, static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                                 v8::KeyConversionMode::kNoNumbers)
           .ToLocal(&names)) {
    return false;
  }
  // A failure partway leaves the pairs read so far in `out`, so the caller may use them only after
  // true.
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name, value;
    std::string name_text, value_text;
    if (!names->Get(context, i).ToLocal(&name) || !object->Get(context, name).ToLocal(&value) ||
        !binding::Converter<std::string>::FromScript(isolate, name, &name_text) ||
        !binding::Converter<std::string>::FromScript(isolate, value, &value_text)) {
      return false;
    }
    out->emplace_back(std::move(name_text), std::move(value_text));
  }
  return true;
}

// True only when the option was read and its text found in the table, which lets a caller tell a
// named value from a default. `Out` may be a plain number or an enumeration such as
// CredentialsMode.
template <size_t N, typename Out, typename Transform = binding::KeepText>
bool ReadName(binding::Dictionary& options, std::string_view key, const std::array<binding::EnumNameEntry, N>& table,
              Out* out, Transform transform = {}) {
  v8::Local<v8::Value> value;
  return options.Get(key, &value) && binding::LookupEnumByName(options.isolate(), value, table, out, transform);
}

}  // namespace

bool ReadOutboundRequestOptions(binding::ErrorRaiser errors, binding::Dictionary options, OutboundRequestOptions* out) {
  v8::Isolate* isolate = options.isolate();
  net::ResourceRequest& request = out->request;
  options.Get("verb", &request.method);
  std::string href;
  options.Get("href", &href);
  request.url = net::Url(href);
  // Checked before anything is derived from the URL, so the chain and the cookie site below always
  // start from a valid one.
  if (!request.url.is_valid()) {
    errors.ThrowTypeError(kInvalidUrlError);
    return false;
  }
  out->url_chain = {request.url};
  out->site_for_cookies = net::SiteForCookies::FromUrl(request.url);

  std::string referrer;
  if (options.Get("referrer", &referrer)) request.referrer = net::Url(referrer);
  ReadName(options, "referrerMode", kReferrerPolicies, &out->referrer_policy, ReferrerModeText());

  std::string site;
  // An empty site counts as absent and leaves the initiator unset, instead of making an origin
  // from empty text.
  if (options.Get("site", &site) && !site.empty()) out->request_initiator = net::Origin::Create(net::Url(site));

  bool user_initiated = false;
  // Stays unset when the script says nothing, which differs from an explicit false.
  if (options.Get("userInitiated", &user_initiated)) out->has_user_activation = user_initiated;
  ReadName(options, "manner", kRequestModes, &out->mode);
  ReadName(options, "resourceRole", kDestinations, &out->destination);
  // Remembered because the record already defaults to kInclude, so the mode alone cannot show
  // whether the script chose it.
  const bool credentials_named = ReadName(options, "credentialPolicy", kCredentialsModes, &out->credentials_mode);

  v8::Local<v8::Object> added_headers;
  std::vector<std::pair<std::string, std::string>> headers;
  if (options.Get("addedHeaders", &added_headers) && ReadHeaderPairs(isolate, added_headers, &headers)) {
    // Every pair is checked before the first is set, so one bad header among several means none of
    // them reaches the request.
    for (const auto& [name, value] : headers) {
      if (!net::HttpUtil::IsValidHeaderName(name) || !net::HttpUtil::IsValidHeaderValue(value)) {
        errors.ThrowTypeError(std::string(kInvalidHeaderError) + name);
        return false;
      }
    }
    for (const auto& [name, value] : headers) request.headers.SetHeader(name, value);
  }

  int32_t cache_mode = 0;
  // The table yields 0 to 5, within the array's eight words; "default" adds 0x0 and so changes
  // nothing.
  if (ReadName(options, "caching", kCacheModes, &cache_mode)) out->load_flags |= kCacheModeLoadFlags[cache_mode];

  // Without a credentials mode and without the session's cookies the request may still answer challenges, but
  // no cookie is sent or kept.
  out->option_word = net::kLoadOptionSniffMimeType;
  bool with_session_cookies = false;
  options.Get("withSessionCookies", &with_session_cookies);
  // With neither option given, the mode is kInclude and all cookies are blocked. With
  // credentialPolicy "include", or with withSessionCookies true, the mode is kInclude without the
  // block. A misspelt policy counts as not named, so it blocks cookies too unless
  // withSessionCookies is true.
  if (!credentials_named && !with_session_cookies) {
    out->credentials_mode = CredentialsMode::kInclude;
    out->option_word |= net::kLoadOptionBlockAllCookies;
  }
  bool skip_scheme_handlers = false;
  if (options.Get("skipSchemeHandlers", &skip_scheme_handlers) && skip_scheme_handlers) {
    out->option_word |= kBypassSchemeHandlersBit;
  }

  v8::Local<v8::Value> body;
  if (options.Get("body", &body)) {
    // Views such as a Buffer, a typed array or a DataView are taken as bytes. A string or a bare
    // ArrayBuffer matches neither branch and sets no body.
    if (body->IsArrayBufferView()) {
      v8::Local<v8::ArrayBufferView> view = body.As<v8::ArrayBufferView>();
      // Copies just the view's own range, so a 4-byte view on a 16-byte buffer gives 4 bytes, and
      // later script writes to the buffer do not alter the upload. An empty view skips the copy
      // but still gets a body object, of zero bytes.
      std::vector<uint8_t> bytes(view->ByteLength());
      if (!bytes.empty()) view->CopyContents(bytes.data(), bytes.size());
      request.request_body = base::MakeRefCounted<net::ResourceRequestBody>();
      request.request_body->AppendBytes(std::move(bytes));
    } else if (body->IsFunction()) {
      // The function is only stored, not called, and request_body is left as it was.
      out->body_function = body.As<v8::Function>();
    }
  }
  return true;
}

}  // namespace api
