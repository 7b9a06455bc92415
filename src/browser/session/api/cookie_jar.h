#pragma once

// The script object of a profile's cookies (class CookieJar, an event emitter): scripts query, store, erase
// and flush the cookies of the profile's storage partition through its cookie manager, each call a promise
// settled when the manager answers, and hear every change as "cookie-updated" (the cookie, the cause's text,
// whether it went). Made on the first read of the session's cookieJar and kept by the session; it hears the
// profile's changes (CookieChangeNotifier) from then on, with or without listeners.
//
// Main thread only.

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/base/functional/callback_list.h"
#include "engine/base/values/values.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/net/cookies/cookie_change.h"
#include "engine/net/cookies/cookie_inclusion_status.h"
#include "src/binding/call_arguments.h"

namespace browser {
class SessionContext;
}

namespace api {

inline constexpr char kCookieUrlMissingMessage[] = "The cookie details need a targetUrl text";
// Followed by the offending value in single quotes.
inline constexpr char kCookieSameSiteUnknownMessage[] = "Unknown sameSite value: ";
inline constexpr char kCookieRefusedPrefix[] = "The cookie was not stored - ";

// The filter's domain match: the domain itself and every name under it, a leading dot on either side or none;
// a domain that only ends with the same letters does not match.
bool CookieDomainMatchesFilter(std::string filter, const std::string& cookie_domain);

class CookieJar : public gin::Wrappable<CookieJar> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "CookieJar";

  // The object and its wrapper; empty when no wrapper can be made.
  static v8::Local<v8::Object> Make(v8::Isolate* isolate, browser::SessionContext* context);

  // The refusal message of `status`: the prefix, the text of each reason it carries in reason order, then its
  // debug text.
  static std::string InclusionStatusText(const net::CookieInclusionStatus& status);
  // One of six texts for the seven causes.
  static std::string_view CauseText(net::CookieChangeCause cause);

  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;
  ~CookieJar() override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

 private:
  CookieJar(v8::Isolate* isolate, browser::SessionContext* context);

  v8::Local<v8::Promise> Query(base::Value::Dict filter, binding::CallArguments* args);
  v8::Local<v8::Promise> Erase(std::string url, std::string name, binding::CallArguments* args);
  v8::Local<v8::Promise> Store(base::Value::Dict details, binding::CallArguments* args);
  v8::Local<v8::Promise> FlushToDisk(binding::CallArguments* args);

  void RelayChange(const net::CookieChangeInfo& change);

  v8::Isolate* const isolate_;
  browser::SessionContext* context_;
  base::CallbackListSubscription change_subscription_;
};

}  // namespace api
