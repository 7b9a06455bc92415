/*
 * Finds or builds the one script object for each browsing profile and answers its basic members. A
 * partition name or folder path is first turned into a profile by the registry, and `CreateFrom`
 * then returns that profile's living session or makes one. The profile holds only a weak link to
 * the session, while the session pins its own wrapper, so later lookups return the same object.
 * The members mostly forward to the profile, its preferences or its network context, which means
 * they need `context_` and must not run once the destructor has cleared it.
 */
#include "src/browser/session/api/session.h"

#include <memory>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/net/http_util.h"
#include "src/binding/converter.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/app/api/app.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/protocol/api/protocol.h"
#include "src/browser/session/api/cookie_jar.h"
#include "src/browser/session/api/network_logger.h"
#include "src/browser/session/session_context_registry.h"
#include "src/browser/session/session_preferences.h"
#include "src/browser/shutdown_journal.h"

namespace api {
namespace {

constexpr char kSessionAddedEvent[] = "session-added";
constexpr char kUserAgentLineBreakError[] = "A user agent must not hold a line break or a NUL character";

// The profile's link to its session; a link whose session went yields none.
class SessionLink : public base::SupportsUserData::Data {
 public:
  // The address of this constant is the user-data key, so it has to be one object with static
  // storage.
  static const int kKey;

  explicit SessionLink(base::WeakPtr<Session> session) : session(std::move(session)) {}

  const base::WeakPtr<Session> session;
};

// The value is never read; only the address counts.
const int SessionLink::kKey = 0;

}  // namespace

// static
browser::SessionContext::Key Session::KeyForPartition(std::string_view partition) {
  // With the prefix's 8 characters cut off, "persist:work" gives ("work", false), while plain
  // "work" gives ("work", true) and "" gives ("", false). A bare "persist:" leaves an empty rest
  // and so yields the same key as "".
  constexpr std::string_view kPrefix = kPersistentPartitionPrefix;
  if (partition.starts_with(kPrefix)) {
    return browser::SessionContext::Key::ForPartition(std::string(partition.substr(kPrefix.size())), false);
  }
  return browser::SessionContext::Key::ForPartition(std::string(partition), !partition.empty());
}

// static
Session* Session::FromBrowserContext(browser::SessionContext* context) {
  // The cast holds only as long as nothing but a `SessionLink` is stored under this key. A profile
  // that never had a session has no link, and one whose session was deleted has a link that yields
  // null.
  auto* link = static_cast<SessionLink*>(context->GetUserData(&SessionLink::kKey));
  return link ? link->session.get() : nullptr;
}

// static
std::pair<v8::Local<v8::Object>, Session*> Session::CreateFrom(v8::Isolate* isolate, browser::SessionContext* context) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(context) << "a session needs its browsing profile";
  v8::EscapableHandleScope scope(isolate);
  // An existing session is returned without a second announcement; only the path that builds one
  // reaches the event below.
  if (Session* session = FromBrowserContext(context)) {
    v8::Local<v8::Object> wrapper;
    if (!session->GetWrapper(isolate).ToLocal(&wrapper)) return {};
    return {scope.Escape(wrapper), session};
  }
  // The constructor already links the session to the profile, so `FromBrowserContext` can find it
  // before its wrapper exists.
  auto* session = new Session(isolate, context);
  v8::Local<v8::Object> wrapper;
  if (!session->GetWrapper(isolate).ToLocal(&wrapper)) {
    // Nothing owns the session yet, so it is deleted by hand. Its destructor invalidates the weak
    // link left in the profile, and a later call starts afresh.
    delete session;
    return {};
  }
  // Pinned before the event goes out, because listeners run script and may look the session up
  // again.
  session->self_.Reset(isolate, wrapper);
  // The application object lives under the root object; without one (a test's) there is nobody to tell.
  if (browser::BrowserProcessObject::Get()) App::Get()->EmitValueEvent(kSessionAddedEvent, wrapper);
  return {scope.Escape(wrapper), session};
}

// static
std::pair<v8::Local<v8::Object>, Session*> Session::FromPartition(v8::Isolate* isolate,
                                                                  browser::SessionContextRegistry* registry,
                                                                  std::string_view partition,
                                                                  const base::Value::Dict& options) {
  return CreateFrom(isolate, registry->FromKey(KeyForPartition(partition), options));
}

// static
std::pair<v8::Local<v8::Object>, Session*> Session::FromDataFolder(v8::Isolate* isolate,
                                                                   browser::SessionContextRegistry* registry,
                                                                   const base::FilePath& path,
                                                                   const base::Value::Dict& options) {
  if (!path.IsAbsolute()) return {};
  // A null profile has to be caught here, since `CreateFrom` treats one as a fatal error.
  browser::SessionContext* context = registry->ForDirectory(path, options);
  if (!context) return {};
  return CreateFrom(isolate, context);
}

Session::Session(v8::Isolate* isolate, browser::SessionContext* context)
    : isolate_(isolate), throttling_token_(base::UnguessableToken::Create()), context_(context) {
  // `ReplacePreloadPaths` and `ListPreloadPaths` reach the preferences through `Of(context_)`, so
  // they are attached before anything else can use the session.
  browser::SessionPreferences::AttachTo(context_);
  context_->SetUserData(&SessionLink::kKey, std::make_unique<SessionLink>(weak_factory_.GetWeakPtr()));
  auto [scheme_handlers, unused] = Protocol::Create(isolate, context);
  if (!scheme_handlers.IsEmpty()) protocol_.Reset(isolate, scheme_handlers);
  download_manager_ = content::DownloadManager::GetForBrowserContext(context_);
  if (download_manager_->is_shut_down()) {
    // A null pointer records that no observer was added, which is what the destructor checks
    // before removing one.
    download_manager_ = nullptr;
  } else {
    download_manager_->AddObserver(this);
  }
}

Session::~Session() {
  DCHECK_ON_MAIN_THREAD();
  // The journal entry needs the profile's description, so it is written before `context_` is
  // cleared.
  browser::ShutdownJournal::Note("session " + context_->Describe());
  // From here on `FromBrowserContext` yields null, so the remaining teardown steps cannot hand out
  // a half-destroyed session.
  weak_factory_.InvalidateWeakPtrs();
  if (download_manager_) download_manager_->RemoveObserver(this);
  download_manager_ = nullptr;
  context_ = nullptr;
  isolate_ = nullptr;
  web_request_.Reset();
  service_worker_context_.Reset();
  net_log_.Reset();
  protocol_.Reset();
  cookies_.Reset();
  self_.Reset();
}

gin::ObjectTemplateBuilder Session::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::ObjectTemplateBuilder(isolate, kTypeName, GetClassTemplate(isolate)->InstanceTemplate());
}

std::vector<base::FilePath> Session::GetValidPreloads() const {
  return browser::SessionPreferences::GetValidPreloads(context_);
}

bool Session::IsOnDisk() { return !context_->IsOffTheRecord(); }

v8::Local<v8::Value> Session::ReadDataFolder() {
  // A profile in memory answers null rather than a path.
  if (context_->IsOffTheRecord()) return v8::Null(isolate_);
  return binding::ConvertToScript(isolate_, context_->GetPath());
}

void Session::ReplacePreloadPaths(std::vector<base::FilePath> paths) {
  browser::SessionPreferences::Of(context_)->set_preloads(std::move(paths));
}

std::vector<base::FilePath> Session::ListPreloadPaths() {
  return browser::SessionPreferences::Of(context_)->preloads();
}

void Session::AssignDownloadFolder(base::FilePath path) {
  context_->GetPrefs()->SetFilePath(browser::kDownloadFolderPref, path);
}

void Session::ChangeUserAgent(std::string user_agent, binding::CallArguments* args) {
  // It goes into every request's headers as it is.
  if (user_agent.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    args->ThrowErrorMessage(kUserAgentLineBreakError);
    return;
  }
  // The override is stored in the profile first, so `ReadUserAgent` does not depend on a network
  // context being there; the live context, if any, is then updated too.
  context_->SetUserAgentOverride(user_agent);
  net::NetworkContext* network_context = context_->GetNetworkContext();
  if (network_context) network_context->SetUserAgent(user_agent);
  std::string languages;
  // The languages are an optional further argument. Without it the accept-language setting stays
  // as it was.
  if (args->GetNext(&languages) && network_context) {
    network_context->SetAcceptLanguage(net::HttpUtil::GenerateAcceptLanguageHeader(languages));
  }
}

std::string Session::ReadUserAgent() { return context_->GetUserAgent(); }

void Session::ApplyTlsSettings(net::TlsSettings settings) { context_->SetTlsSettings(std::move(settings)); }

// Only reads the slot and never fills it: callers that make their object on demand do so first,
// and an empty slot becomes undefined.
v8::Local<v8::Value> Session::LazyObject(v8::Global<v8::Value>& slot) {
  if (slot.IsEmpty()) return v8::Undefined(isolate_);
  return slot.Get(isolate_);
}

// The services' classes come with their own modules; until then their slots stay empty. The cookie jar and the
// network log are made on their first read.
v8::Local<v8::Value> Session::GetCookies() {
  // When the jar cannot be made the slot stays empty, so this read gives undefined and the next
  // one tries again.
  if (cookies_.IsEmpty()) {
    v8::Local<v8::Object> jar = CookieJar::Make(isolate_, context_);
    if (!jar.IsEmpty()) cookies_.Reset(isolate_, jar);
  }
  return LazyObject(cookies_);
}
v8::Local<v8::Value> Session::GetNetLog() {
  // The same pattern as the cookie jar: one logger is kept for the session's life, so a capture
  // begun through one read can be ended through another.
  if (net_log_.IsEmpty()) {
    gin::Handle<NetworkLogger> logger = NetworkLogger::Create(isolate_, context_);
    if (!logger.IsEmpty()) net_log_.Reset(isolate_, logger.ToV8());
  }
  return LazyObject(net_log_);
}
// Nothing is made on this read: the constructor filled the slot, or left it empty when
// `Protocol::Create` gave no object.
v8::Local<v8::Value> Session::GetProtocol() { return LazyObject(protocol_); }
v8::Local<v8::Value> Session::GetServiceWorkerContext() { return LazyObject(service_worker_context_); }

}  // namespace api
