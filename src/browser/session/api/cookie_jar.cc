/*
 * Answers script calls on a profile's cookies and turns the profile's cookie changes into script
 * events. Query, Erase, Store and FlushToDisk share one shape: each makes a promise, takes its
 * handle, looks up the cookie manager afresh through ManagerOf and moves the promise into the
 * callback that settles it, so the handle has to be taken before the move. Store checks its
 * details before it looks for the manager, so bad details are refused with their own message even
 * when there is none. Changes run the other way: the subscription made in the constructor calls
 * RelayChange, which emits on the jar's own wrapper. Query results and events both pass through
 * the Converter.
 */
#include "src/browser/session/api/cookie_jar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/storage_partition.h"
#include "engine/gin/converter.h"
#include "engine/net/cookies/canonical_cookie.h"
#include "engine/net/cookies/cookie_manager.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/event_object.h"
#include "src/binding/function_template.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/cookie_change_notifier.h"
#include "src/browser/session/session_context.h"

namespace binding {

// A cookie as scripts read it, its keys in this order; "expirationDate" only for a persistent cookie.
template <>
struct Converter<net::CanonicalCookie> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::CanonicalCookie& cookie) {
    // Indexed by the enum's number plus one, as the unspecified value is -1: lax is 1 and reads
    // index 2. Store maps texts back through kSameSiteNames with the opposite shift, so both
    // tables must keep the same order.
    static constexpr std::array<const char*, 4> kSameSiteTexts = {"unspecified", "no_restriction", "lax", "strict"};
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> object = v8::Object::New(isolate);
    auto set = [&](const char* key, v8::Local<v8::Value> value) {
      // Defines an own property directly, so a setter that a script put on Object.prototype does
      // not run. Check() aborts the process if the definition fails, which a fresh, extensible
      // object gives no cause for.
      object->CreateDataProperty(context, gin::StringToSymbol(isolate, key), value).Check();
    };
    set("name", gin::StringToV8(isolate, cookie.name()));
    set("content", gin::StringToV8(isolate, cookie.value()));
    set("domainName", gin::StringToV8(isolate, cookie.domain()));
    set("exactHost", v8::Boolean::New(isolate, cookie.IsHostCookie()));
    set("path", gin::StringToV8(isolate, cookie.path()));
    set("secureOnly", v8::Boolean::New(isolate, cookie.secure()));
    set("httpOnly", v8::Boolean::New(isolate, cookie.httponly()));
    set("session", v8::Boolean::New(isolate, !cookie.IsPersistent()));
    if (cookie.IsPersistent()) {
      set("expirationDate", v8::Number::New(isolate, cookie.expiry_date().InSecondsFSinceUnixEpoch()));
    }
    set("sameSite",
        gin::StringToV8(isolate, kSameSiteTexts[static_cast<size_t>(static_cast<int32_t>(cookie.same_site()) + 1)]));
    return object;
  }
};

}  // namespace binding

namespace api {

namespace {

using net::CookieInclusionStatus;

// One text per exclusion reason, by its number.
constexpr std::array<const char*, CookieInclusionStatus::kNumExclusionReasons> kExclusionReasonTexts = {
    "An unknown error stopped it. ",
    "It is HttpOnly and the setter may not set HttpOnly cookies. ",
    "It is Secure and the URL is not secure. ",
    "Its domain does not match the URL's host. ",
    "The URL is not on its path. ",
    "It is SameSite=Strict and the context is cross-site. ",
    "It is SameSite=Lax and the context is cross-site. ",
    "It names no SameSite, counts as Lax, and the context is cross-site. ",
    "It is SameSite=None without Secure. ",
    "The user's preferences block it. ",
    "It could not be stored. ",
    "The URL's scheme does not take cookies. ",
    "It would overwrite a Secure cookie from a URL that is not secure. ",
    "It would overwrite an HttpOnly cookie. ",
    "The URL is not valid. ",
    "Its domain is not valid for the URL. ",
    "Its domain is a public suffix. ",
    "Its name's __Secure- or __Host- prefix asks for what it lacks. ",
    "It has neither a name nor a value. ",
    "Its name, value or path holds a character cookies may not hold. ",
    "Its name and value are longer than 4096 bytes. ",
    "An attribute's value is longer than 1024 bytes. ",
    "Its domain is not ASCII. ",
    "Its path does not begin with a slash. ",
    "It has already expired. ",
    "Its SameSite value is not valid. ",
    "The site has too many cookies. ",
};

// Must match kSameSiteTexts entry for entry, since Store derives the enum from a name's position
// here. The elements are string views so that std::find compares text and not pointers.
constexpr std::array<std::string_view, 4> kSameSiteNames = {"unspecified", "no_restriction", "lax", "strict"};

template <typename Method>
v8::Local<v8::FunctionTemplate> Member(v8::Isolate* isolate, Method method) {
  return binding::CreateMemberFunctionTemplate(isolate, method, CookieJar::kTypeName);
}

// A time detail: absent, not a number or NaN is no time; 0 the epoch itself; else the epoch plus that many
// seconds, to the microsecond, saturating.
base::Time TimeDetail(const base::Value::Dict& details, std::string_view key) {
  // Integers are taken as well as doubles, and GetDouble widens them, so a whole number of seconds
  // works whichever way it was stored.
  const base::Value* value = details.Find(key);
  if (!value || !(value->is_double() || value->is_int())) return base::Time();
  const double seconds = value->GetDouble();
  if (std::isnan(seconds)) return base::Time();
  // 1.5 gives the epoch plus 1,500,000 microseconds, and -1 gives one second before it. The result
  // for 0 differs from the null time returned above, so an expirationDate of 0 is a real date in
  // the past and not a missing one.
  return base::Time::UnixEpoch() + base::TimeDelta::FromSecondsD(seconds);
}

// A missing key and a value that is not text both give the empty string. A caller that must tell
// "absent" from "empty", as Store does for targetUrl, has to use FindString itself.
std::string TextDetail(const base::Value::Dict& details, std::string_view key) {
  const std::string* text = details.FindString(key);
  return text ? *text : std::string();
}

// Each key that is present with the expected type must match; an absent key, or one of another
// type, puts no limit on the cookie. An empty filter therefore passes every cookie. Name and path
// are compared exactly, so the path "/a" does not pass a cookie on "/a/b". Query applies this to
// what the manager returned, after any narrowing by targetUrl.
bool PassesFilter(const base::Value::Dict& filter, const net::CanonicalCookie& cookie) {
  if (const std::string* name = filter.FindString("name"); name && *name != cookie.name()) return false;
  if (const std::string* path = filter.FindString("path"); path && *path != cookie.path()) return false;
  if (const std::string* domain = filter.FindString("domainName");
      domain && !CookieDomainMatchesFilter(*domain, cookie.domain())) {
    return false;
  }
  if (std::optional<bool> secure = filter.FindBool("secureOnly"); secure && *secure != cookie.secure()) return false;
  // The filter speaks of session cookies and the cookie of persistence, which are opposites, so
  // equal values mean a mismatch: session true against a persistent cookie is true == true and
  // drops it.
  if (std::optional<bool> session = filter.FindBool("session"); session && *session == cookie.IsPersistent()) {
    return false;
  }
  if (std::optional<bool> httponly = filter.FindBool("httpOnly"); httponly && *httponly != cookie.httponly()) {
    return false;
  }
  return true;
}

// Null when the context has no default storage partition, and each caller must handle that: Query
// resolves with no cookies, Erase and FlushToDisk resolve as done, and Store rejects, as its
// cookie would be lost.
net::CookieManager* ManagerOf(browser::SessionContext* context) {
  content::StoragePartition* partition = context->GetDefaultStoragePartition();
  return partition ? partition->GetCookieManagerForBrowserProcess() : nullptr;
}

}  // namespace

bool CookieDomainMatchesFilter(std::string filter, const std::string& cookie_domain) {
  if (!filter.starts_with('.')) filter.insert(0, ".");
  std::string sub = cookie_domain.starts_with('.') ? cookie_domain.substr(1) : cookie_domain;
  sub.insert(0, ".");
  while (sub.size() >= filter.size()) {
    if (sub == filter) return true;
    // The search starts at 1 to step over the leading dot. Without that it would find position 0,
    // erase nothing and loop for ever.
    const size_t next = sub.size() < 2 ? std::string::npos : sub.find('.', 1);
    if (next == std::string::npos) return false;
    // Erases up to the next dot but keeps the dot itself, so the remainder still begins with one
    // and can equal the dotted filter.
    sub.erase(0, next);
  }
  return false;
}

// static
v8::Local<v8::Object> CookieJar::Make(v8::Isolate* isolate, browser::SessionContext* context) {
  auto* jar = new CookieJar(isolate, context);
  v8::Local<v8::Object> wrapper;
  if (!jar->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete jar;
    return {};
  }
  return wrapper;
}

// static
std::string CookieJar::InclusionStatusText(const CookieInclusionStatus& status) {
  std::string text = kCookieRefusedPrefix;
  // Walks all reasons, as a status can carry several at once. A status with only reason 2 gives
  // the prefix, "It is Secure and the URL is not secure. " and the debug text in parentheses. Each
  // table text ends in a space so that they can simply be joined.
  for (int32_t reason = 0; reason < CookieInclusionStatus::kNumExclusionReasons; ++reason) {
    if (status.HasExclusionReason(static_cast<CookieInclusionStatus::ExclusionReason>(reason))) {
      // The table is sized by the same constant that bounds the loop, so the index stays in range.
      // A new reason needs its text at the matching position, or the entry is a null pointer.
      text += kExclusionReasonTexts[static_cast<size_t>(reason)];
    }
  }
  return text + "(" + status.GetDebugString() + ")";
}

// static
std::string_view CookieJar::CauseText(net::CookieChangeCause cause) {
  switch (cause) {
    case net::CookieChangeCause::kInserted:
      return "inserted";
    case net::CookieChangeCause::kOverwrite:
      return "overwrite";
    case net::CookieChangeCause::kExpired:
      return "expired";
    case net::CookieChangeCause::kEvicted:
      return "evicted";
    case net::CookieChangeCause::kExpiredOverwrite:
      return "expired-overwrite";
    // Both leave the switch for the shared return below. With no default label, the compiler can
    // warn when a new cause is not handled.
    case net::CookieChangeCause::kExplicit:
    case net::CookieChangeCause::kUnknownDeletion:
      break;
  }
  return "explicit";
}

CookieJar::CookieJar(v8::Isolate* isolate, browser::SessionContext* context) : isolate_(isolate), context_(context) {
  // Unretained holds because the subscription is a member: it is destroyed with the jar, and the
  // callback is unregistered then.
  change_subscription_ = context_->GetCookieChangeNotifier()->RegisterCallback(
      base::BindRepeating(&CookieJar::RelayChange, base::Unretained(this)));
}

CookieJar::~CookieJar() { context_ = nullptr; }

gin::ObjectTemplateBuilder CookieJar::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, kTypeName)
      .SetMethod("query", Member(isolate, &CookieJar::Query))
      .SetMethod("erase", Member(isolate, &CookieJar::Erase))
      .SetMethod("store", Member(isolate, &CookieJar::Store))
      .SetMethod("flushToDisk", Member(isolate, &CookieJar::FlushToDisk));
}

// Lets the manager narrow by URL and does the rest of the filtering here, once the cookies have
// arrived.
v8::Local<v8::Promise> CookieJar::Query(base::Value::Dict filter, binding::CallArguments* args) {
  binding::Promise<std::vector<net::CanonicalCookie>> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  net::CookieManager* manager = ManagerOf(context_);
  if (!manager) {
    promise.Resolve({});
    return handle;
  }
  // The callback takes a clone of the filter, because targetUrl is still read from the original
  // below.
  auto answer = base::BindOnce(
      [](binding::Promise<std::vector<net::CanonicalCookie>> promise, base::Value::Dict filter,
         std::vector<net::CanonicalCookie> cookies) {
        std::erase_if(cookies, [&](const net::CanonicalCookie& cookie) { return !PassesFilter(filter, cookie); });
        promise.Resolve(cookies);
      },
      std::move(promise), filter.Clone());
  // An absent, empty or non-text targetUrl means the cookies of all sites.
  const std::string target = TextDetail(filter, "targetUrl");
  if (target.empty()) {
    manager->GetAllCookies(std::move(answer));
  } else {
    // HttpOnly cookies are included and the request counts as same-site, so SameSite does not hide
    // cookies from the script. The access time is left alone, so that merely looking does not make
    // a cookie seem recently used.
    manager->GetCookieList(net::Url(target), {.include_httponly = true, .same_site = true, .update_access_time = false},
                           std::move(answer));
  }
  return handle;
}

v8::Local<v8::Promise> CookieJar::Erase(std::string url, std::string name, binding::CallArguments* args) {
  binding::Promise<void> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  net::CookieManager* manager = ManagerOf(context_);
  if (!manager) {
    promise.Resolve();
    return handle;
  }
  net::CookieDeletionFilter filter;
  filter.url = net::Url(url);
  filter.cookie_name = std::move(name);
  // The number in the manager's answer is dropped: the promise resolves with nothing and scripts
  // cannot tell how much was deleted.
  manager->DeleteCookies(
      filter, base::BindOnce([](binding::Promise<void> promise, uint32_t) { promise.Resolve(); }, std::move(promise)));
  return handle;
}

// Refuses in a fixed order: no targetUrl, unknown sameSite text, invalid URL, a cookie that cannot
// be built, no manager, and last the manager's own refusal. Each failure rejects the promise and
// none throws, so a script handles them all in one place.
v8::Local<v8::Promise> CookieJar::Store(base::Value::Dict details, binding::CallArguments* args) {
  binding::Promise<void> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  const std::string* target = details.FindString("targetUrl");
  if (!target) {
    promise.RejectWithErrorMessage(kCookieUrlMissingMessage);
    return handle;
  }
  // Stays lax when sameSite is absent or not text; only an unknown text is an error.
  net::CookieSameSite same_site = net::CookieSameSite::kLax;
  if (const base::Value* value = details.Find("sameSite"); value && value->is_string()) {
    const auto* found = std::find(kSameSiteNames.begin(), kSameSiteNames.end(), value->GetString());
    if (found == kSameSiteNames.end()) {
      std::string message = kCookieSameSiteUnknownMessage;
      message.append("'").append(value->GetString()).append("'");
      promise.RejectWithErrorMessage(message);
      return handle;
    }
    // Undoes the shift of the Converter: "no_restriction" is at index 1 and becomes 0,
    // "unspecified" at index 0 becomes -1.
    same_site = static_cast<net::CookieSameSite>(static_cast<int32_t>(found - kSameSiteNames.begin()) - 1);
  }
  // SameSite=None is refused without Secure, so "no_restriction" turns Secure on unless the script
  // says otherwise. An explicit secureOnly false is kept.
  const bool secure = details.FindBool("secureOnly").value_or(same_site == net::CookieSameSite::kNoRestriction);
  const bool httponly = details.FindBool("httpOnly").value_or(false);
  const net::Url url(*target);
  if (!url.is_valid()) {
    promise.RejectWithErrorMessage(InclusionStatusText(CookieInclusionStatus(CookieInclusionStatus::kInvalidUrl)));
    return handle;
  }
  CookieInclusionStatus status;
  std::unique_ptr<net::CanonicalCookie> cookie = net::CanonicalCookie::CreateSanitizedCookie(
      url, TextDetail(details, "name"), TextDetail(details, "content"), TextDetail(details, "domainName"),
      TextDetail(details, "path"), TimeDetail(details, "createdAt"), TimeDetail(details, "expirationDate"),
      TimeDetail(details, "lastAccessedAt"), secure, httponly, same_site, net::CookiePriority::kMedium, &status);
  if (!cookie || !cookie->IsCanonical()) {
    // A cookie can fail IsCanonical although no reason was recorded. One is added so that the
    // message does not consist of the prefix and debug text alone.
    if (status.IsInclude()) status.AddExclusionReason(CookieInclusionStatus::kFailureToStore);
    promise.RejectWithErrorMessage(InclusionStatusText(status));
    return handle;
  }
  net::CookieManager* manager = ManagerOf(context_);
  if (!manager) {
    promise.RejectWithErrorMessage(InclusionStatusText(CookieInclusionStatus(CookieInclusionStatus::kFailureToStore)));
    return handle;
  }
  // HttpOnly access is asked for only when the cookie itself is HttpOnly.
  const net::CookieOptions options{.include_httponly = cookie->httponly(), .same_site = true};
  manager->SetCanonicalCookie(*cookie, url, options,
                              base::BindOnce(
                                  [](binding::Promise<void> promise, net::CookieAccessResult result) {
                                    // The cookie was well formed, but the store may still refuse
                                    // it, for example for overwriting a Secure cookie from an
                                    // insecure URL. The promise therefore waits for this status.
                                    if (result.status.IsInclude()) {
                                      promise.Resolve();
                                    } else {
                                      promise.RejectWithErrorMessage(InclusionStatusText(result.status));
                                    }
                                  },
                                  std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> CookieJar::FlushToDisk(binding::CallArguments* args) {
  binding::Promise<void> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  net::CookieManager* manager = ManagerOf(context_);
  if (!manager) {
    promise.Resolve();
    return handle;
  }
  manager->FlushCookieStore(
      base::BindOnce([](binding::Promise<void> promise) { promise.Resolve(); }, std::move(promise)));
  return handle;
}

// Called from native code with no script on the stack, so it has to set up its own handle scope
// and context. Every step that can come back empty ends the relay quietly, as there is no caller
// to tell.
void CookieJar::RelayChange(const net::CookieChangeInfo& change) {
  // The session goes with the script environment; a jar that outlives it (not collected yet) is silent.
  if (!Session::FromBrowserContext(context_)) return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return;
  v8::Local<v8::Context> context;
  // The event is created and emitted in the context the wrapper was made in, where its listeners
  // live.
  if (!wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  gin::Handle<binding::EventObject> event = binding::EventObject::Create(isolate_);
  if (event.IsEmpty()) return;
  // An insertion is the only cause that does not count as a removal. An overwrite reports true, as
  // its event concerns the cookie that was replaced.
  const bool removed = change.cause != net::CookieChangeCause::kInserted;
  binding::EmitEvent(isolate_, wrapper, "cookie-updated", event.ToV8(), change.cookie,
                     std::string(CauseText(change.cause)), removed);
}

}  // namespace api
