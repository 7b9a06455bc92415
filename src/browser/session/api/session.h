#pragma once

// The script object of a browsing profile (class BrowsingSession): one per profile, made the first time
// anything asks for the profile's session (a lookup of the session module, a page of the profile) and kept,
// pinned, until the script environment is torn down, when the exit-cleanup registry deletes the sessions
// newest first. Profiles outlive their sessions: they go after the script environment. A new session is
// announced with the application's "session-added", the session its only argument.
//
// The profile finds its session through a link kept as its user data (FromBrowserContext), which yields no
// session once that session has gone.
//
// Members (their binding is session_template.cc): the profile's folder and kind, its preload scripts, the
// permission, device, USB-class, pairing, screen-capture and certificate handlers (session_handlers.cc) and
// the user agent, TLS settings and download folder. networkLog is the profile's network log (made on first
// read and kept); the objects of the other services (cookieJar, workerContext) are undefined until their
// classes exist; schemeHandlers holds the object of the profile's URL schemes; requestHooks the profile's
// web-request listeners, made on first read (session_web_request.cc). New downloads of the profile are
// announced with `download-requested` (session_downloads.cc).
//
// Main thread only.

#include <v8.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/unguessable_token.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/net/tls_settings.h"
#include "src/binding/call_arguments.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/browser/net/proxy_lookup_queue.h"
#include "src/browser/session/session_context.h"

namespace browser {
class SessionContextRegistry;
}

namespace api {

// The refusals of openSocketsAhead, with the bounds of its socket count.
inline constexpr int32_t kMinimumSocketsAhead = 1;
inline constexpr int32_t kMaximumSocketsAhead = 6;
inline constexpr char kOpenSocketsAheadUrlError[] = "openSocketsAhead needs a target that is a non-empty valid URL";
inline constexpr char kOpenSocketsAheadCountError[] = "socketCount must lie between 1 and 6";

class Session : public gin::Wrappable<Session>,
                public binding::ExitCleanupRegistry,
                public content::DownloadManager::Observer {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "BrowsingSession";
  // A partition named with this prefix keeps its data on disk; any other non-empty name lives in memory.
  static constexpr char kPersistentPartitionPrefix[] = "persist:";

  // The profile key of a partition name: "" the default profile, "persist:<name>" the profile <name> on disk,
  // any other text the profile of that name in memory (case-sensitive).
  static browser::SessionContext::Key KeyForPartition(std::string_view partition);

  // The profile's living session, or null.
  static Session* FromBrowserContext(browser::SessionContext* context);
  // The session of `context` and its script object, made in the current context on first use (and then
  // announced); (empty, null) when no script object can be made.
  static std::pair<v8::Local<v8::Object>, Session*> CreateFrom(v8::Isolate* isolate, browser::SessionContext* context);
  // The session of a partition's profile, the profile made with `options` when it does not exist yet.
  static std::pair<v8::Local<v8::Object>, Session*> FromPartition(v8::Isolate* isolate,
                                                                  browser::SessionContextRegistry* registry,
                                                                  std::string_view partition,
                                                                  const base::Value::Dict& options = {});
  // The session of the profile whose folder `path` names (SessionContextRegistry::ForDirectory); (empty, null)
  // for a path that is not absolute or whose folder cannot be made.
  static std::pair<v8::Local<v8::Object>, Session*> FromDataFolder(v8::Isolate* isolate,
                                                                   browser::SessionContextRegistry* registry,
                                                                   const base::FilePath& path,
                                                                   const base::Value::Dict& options = {});

  // The class, made once per isolate; its function refuses to construct.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() override;

  // gin::Wrappable: the wrapper comes from the class's instance template, also before any script has loaded
  // the session module.
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

  browser::SessionContext* context() const { return context_; }
  // The session's own preload scripts, for a page before its own: the absolute ones of the list.
  std::vector<base::FilePath> GetValidPreloads() const;

  // Members.
  bool IsOnDisk();
  v8::Local<v8::Value> ReadDataFolder();
  void ReplacePreloadPaths(std::vector<base::FilePath> paths);
  std::vector<base::FilePath> ListPreloadPaths();
  void AssignDownloadFolder(base::FilePath path);
  void ChangeUserAgent(std::string user_agent, binding::CallArguments* args);
  std::string ReadUserAgent();
  void ApplyTlsSettings(net::TlsSettings settings);
  // session_proxy.cc.
  v8::Local<v8::Promise> LookUpProxyForUrl(binding::CallArguments* args);
  v8::Local<v8::Promise> ApplyProxySettings(binding::CallArguments* args);
  // session_handlers.cc.
  void InstallCertificateCheck(v8::Local<v8::Value> handler, binding::CallArguments* args);
  void AssignPermissionRequestHandler(v8::Local<v8::Value> handler, binding::CallArguments* args);
  void AssignPermissionCheckHandler(v8::Local<v8::Value> handler, binding::CallArguments* args);
  void AssignScreenCaptureHandler(v8::Isolate* isolate, v8::Local<v8::Value> handler);
  void AssignDeviceGrantHandler(v8::Local<v8::Value> handler, binding::CallArguments* args);
  void AssignUsbClassFilterHandler(v8::Local<v8::Value> handler, binding::CallArguments* args);
  void AssignBluetoothPairingHandler(v8::Local<v8::Value> handler, binding::CallArguments* args);
  // session_blocked_paths.cc: emits `blocked-path-chosen` (a fresh event, {site, folder, location}, a one-time
  // answer function taking the listener's text) in the session's own context. False, with `answer` dropped
  // unrun, when no listener heard it.
  bool EmitBlockedPathChosen(const std::string& site, bool folder, const std::string& location,
                             base::OnceCallback<void(std::string)> answer);

  // session_network.cc.
  v8::Local<v8::Promise> LookUpHost(std::string host, binding::CallArguments* args);
  v8::Local<v8::Promise> MeasureHttpCache(binding::CallArguments* args);
  v8::Local<v8::Promise> EmptyHttpCache(binding::CallArguments* args);
  v8::Local<v8::Promise> EmptyHostCache(binding::CallArguments* args);
  v8::Local<v8::Promise> EmptyAuthCache(binding::CallArguments* args);
  void StartNetworkThrottling(base::Value::Dict options);
  void StopNetworkThrottling();
  void SetIntegratedAuthServers(std::string servers);
  void OpenSocketsAhead(base::Value::Dict options, binding::CallArguments* args);
  // The objects of the profile's services.
  v8::Local<v8::Value> GetCookies();
  v8::Local<v8::Value> GetNetLog();
  v8::Local<v8::Value> GetProtocol();
  v8::Local<v8::Value> GetServiceWorkerContext();
  // session_web_request.cc.
  v8::Local<v8::Value> GetWebRequest();

  // content::DownloadManager::Observer (session_downloads.cc): each new download of the profile but a page
  // save's is announced with `download-requested` (event, item, page or null); a listener that prevents it
  // has the download cancelled and removed.
  void OnDownloadCreated(content::DownloadManager* manager, content::DownloadItem* item) override;
  void ManagerGoingDown(content::DownloadManager* manager) override;

 private:
  Session(v8::Isolate* isolate, browser::SessionContext* context);

  // The object of a service made on first read and kept; undefined while the service has no object.
  v8::Local<v8::Value> LazyObject(v8::Global<v8::Value>& slot);

  v8::Global<v8::Value> cookies_;
  // The profile's proxy lookups, one at a time.
  scoped_refptr<browser::ProxyLookupQueue> proxy_lookups_;
  // The profile's SchemeHandlers object (src/browser/protocol/api/protocol.h), made with the session.
  v8::Global<v8::Value> protocol_;
  v8::Global<v8::Value> net_log_;
  v8::Global<v8::Value> service_worker_context_;
  v8::Global<v8::Value> web_request_;
  v8::Isolate* isolate_;
  // Names this session's network-conditions rules in the network context.
  const base::UnguessableToken throttling_token_;
  browser::SessionContext* context_;
  // The profile's download manager while it is up.
  content::DownloadManager* download_manager_ = nullptr;
  // Keeps the object while the engine lives: scripts find the same object every time.
  v8::Global<v8::Object> self_;
  base::WeakPtrFactory<Session> weak_factory_{this};
};

}  // namespace api
