/*
 * Holds what one profile consists of: its folder, layered preferences, network settings and the
 * helpers the engine asks for. The constructor derives the folder from the key, takes the cache
 * settings from switches and options, and loads the preferences. Later calls make the permission,
 * download and loader objects on first use. Settings kept here flow into
 * CreateNetworkContextParams, so a network context made anew starts with the current user agent,
 * proxy and TLS settings. The destructor takes the parts down in a fixed order, on the main thread
 * like the constructor.
 */
#include "src/browser/session/session_context.h"

#include <utility>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/net/http_util.h"
#include "engine/prefs/pref_json_store.h"
#include "engine/prefs/pref_registry_simple.h"
#include "src/browser/browser_client.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/devtools/devtools_file_systems.h"
#include "src/browser/download/session_download_delegate.h"
#include "src/browser/net/proxy_settings.h"
#include "src/browser/permissions/file_access_permissions.h"
#include "src/browser/permissions/media_device_salt.h"
#include "src/browser/permissions/permission_manager.h"
#include "src/browser/session/cookie_change_notifier.h"
#include "src/browser/shutdown_journal.h"
#include "src/browser/spellcheck/spell_check_hosts.h"
#include "src/runtime/path_keys.h"

namespace browser {
namespace {

constexpr char kNoHttpCacheSwitch[] = "no-http-cache";
constexpr char kHttpCacheLimitSwitch[] = "http-cache-limit";
constexpr char kCacheEnabledOption[] = "cacheEnabled";

}  // namespace

// static
std::string SessionContext::PartitionFolderName(const std::string& partition) {
  // Letters, digits, "-" and "_" stay, and every other byte becomes "%" and two hex digits: "a/b"
  // gives "a%2Fb" and ".." gives "%2E%2E", so a name cannot step out of its folder. "%" is escaped
  // too, which keeps different partitions from giving the same string. The loop needs unsigned
  // char, since a negative value would index outside kHexDigits.
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string folder;
  for (unsigned char c : partition) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      folder += static_cast<char>(c);
    } else {
      folder += '%';
      folder += kHexDigits[c >> 4];
      folder += kHexDigits[c & 0xF];
    }
  }
  return folder;
}

namespace {

// Gives an empty path when the path service has no such folder; callers check for that.
base::FilePath SessionDataFolder() {
  base::FilePath folder;
  base::PathService::Get(runtime::DIR_SESSION_DATA, &folder);
  return folder;
}

// The language of the application's locale when a dictionary of it is installed; "" otherwise.
std::string LocaleSpellCheckLanguage() {
  BrowserProcessObject* root = BrowserProcessObject::Get();
  if (!root) return {};
  const std::string& language = root->GetApplicationLocale();
  const std::string name = SpellCheckHosts::DictionaryName(language);
  if (name.empty() || !base::PathExists(base::FilePath(kDictionaryFolder).Append(name + ".dic"))) return {};
  return language;
}

}  // namespace

// static
base::FilePath SessionContext::DataPathOf(const Key& key) {
  // The order of the checks matters: a directory key is taken as it is, before in_memory is looked
  // at. A disk key without a name gets the session-data folder itself, and one named "a b" gets
  // "a%20b" under the partitions folder. Without a session-data folder the path stays empty, so no
  // relative path is made.
  if (key.kind == Key::kDirectory) return base::FilePath(key.name);
  if (key.in_memory) return {};
  base::FilePath session_data = SessionDataFolder();
  if (key.name.empty() || session_data.empty()) return session_data;
  return session_data.Append(kPartitionsFolderName).Append(PartitionFolderName(key.name));
}

namespace {

// Marks a browser context as a session context, for FromBrowserContext.
struct SessionContextMark : base::SupportsUserData::Data {
  explicit SessionContextMark(SessionContext* context) : context(context) {}
  SessionContext* const context;
};
// Only the address of this constant serves as the key; its value plays no part.
const char kSessionContextMarkKey = 0;

}  // namespace

// static
SessionContext* SessionContext::FromBrowserContext(content::BrowserContext* context) {
  // The cast holds only because nothing but a SessionContextMark is stored under this key. Null,
  // or a context without the mark, gives null.
  auto* mark = context ? static_cast<SessionContextMark*>(context->GetUserData(&kSessionContextMarkKey)) : nullptr;
  return mark ? mark->context : nullptr;
}

// DataPathOf reads the member key_, since the parameter has been moved from by then. Members are
// initialised in the order they are declared, so key_ must stay declared before data_path_.
SessionContext::SessionContext(Key key, const base::Value::Dict& options)
    : key_(std::move(key)),
      in_memory_pref_store_(base::MakeRefCounted<prefs::ValueMapPrefStore>()),
      storage_policy_(base::MakeRefCounted<RuntimeStoragePolicy>()),
      data_path_(DataPathOf(key_)) {
  DCHECK_ON_MAIN_THREAD();
  SetUserData(&kSessionContextMarkKey, std::make_unique<SessionContextMark>(this));
  // A process without a command line (a test's) has no switches.
  if (base::CommandLine::InitializedForCurrentProcess()) {
    const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
    http_cache_enabled_ = !command_line.HasSwitch(kNoHttpCacheSwitch);
    if (command_line.HasSwitch(kHttpCacheLimitSwitch)) {
      // What the leading digits give, as a bad value is taken.
      base::StringToInt(command_line.GetSwitchValueASCII(kHttpCacheLimitSwitch), &http_cache_limit_);
    }
  }
  // The option is read after the switches and wins over them: with no-http-cache given and
  // cacheEnabled true, this profile's cache is on.
  if (std::optional<bool> enabled = options.FindBool(kCacheEnabledOption)) http_cache_enabled_ = *enabled;
  InitPreferences();
  cookie_change_notifier_ = std::make_unique<CookieChangeNotifier>(this);
}

// Keyed services go first, while the partitions and preferences they may use are still there. The
// cookie notifier goes before the partitions shut down, because its disconnect handler would
// otherwise try to subscribe again. CommitPrefs must precede prefs_.reset(), as it does nothing
// once prefs_ is null. The destruction callback runs last, when these parts are already gone.
SessionContext::~SessionContext() {
  DCHECK_ON_MAIN_THREAD();
  ShutdownJournal::Note("profile " + Describe());
  DestroyKeyedServices();
  cookie_change_notifier_.reset();
  ShutdownStoragePartitions();
  tls_settings_client_.reset();
  url_loader_factory_ = nullptr;
  file_access_permissions_.reset();
  permission_manager_.reset();
  // The last changes are written as the store goes.
  CommitPrefs();
  prefs_.reset();
  if (destruction_callback_) std::move(destruction_callback_).Run();
}

std::string SessionContext::Describe() const {
  if (key_.kind == Key::kDirectory) return "folder:" + key_.name;
  return (key_.in_memory ? "memory:" : "disk:") + key_.name;
}

// Picks the user store by the kind of profile, reads it, registers the preferences with their
// defaults, and then builds the service over the layers. Only a profile with a folder of its own
// gets a store that writes and an extension layer; for the others extension_store stays null.
void SessionContext::InitPreferences() {
  // The file is read once, here, before anything uses it; a profile on disk gets its folder for the writes.
  base::ScopedAllowBlocking allow_blocking;
  scoped_refptr<prefs::JsonPrefStore> user_store;
  scoped_refptr<prefs::PrefStore> extension_store;
  if (IsOffTheRecord()) {
    // Starts from the default profile's settings and keeps its own for this run only.
    const base::FilePath session_data = SessionDataFolder();
    user_store = prefs::JsonPrefStore::CreateNeverWriting(
        session_data.empty() ? base::FilePath() : session_data.Append(kPreferencesFileName));
  } else if (data_path_.empty()) {
    // A process without a session-data folder (a test's) has nowhere to keep a profile's settings.
    user_store = prefs::JsonPrefStore::CreateNeverWriting(base::FilePath());
  } else {
    base::CreateDirectory(data_path_);
    user_store = base::MakeRefCounted<prefs::JsonPrefStore>(
        data_path_.Append(kPreferencesFileName), base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
    // Nothing sets extension preferences yet; the layer is there for the extensions of a profile on disk.
    extension_store = base::MakeRefCounted<prefs::ValueMapPrefStore>();
  }
  // A store without a path has no file to read and starts empty.
  if (!user_store->path().empty()) user_store->ReadPrefs();

  auto registry = base::MakeRefCounted<prefs::PrefRegistrySimple>();
  registry->RegisterFilePathPref(kFileChooserFolderPref, base::FilePath());
  // Stays empty when the platform gives no downloads folder, and the preference then defaults to
  // an empty path.
  base::FilePath downloads;
  base::PathService::Get(base::DIR_DEFAULT_DOWNLOADS, &downloads);
  registry->RegisterFilePathPref(kDownloadFolderPref, downloads);
  registry->RegisterDictionaryPref(kFileSystemPathsPref);
  registry->RegisterListPref(kSpellCheckDictionariesPref);
  registry->RegisterDictionaryPref(kProxyPref);
  // This run's proxy switches hold for every profile, until a session applies settings of its own.
  BrowserProcessObject::ApplyProxySwitches(in_memory_pref_store_.get());
  registry->RegisterStringPref(kMediaDeviceSaltPref, "");
  // The in-memory store is shared, not given away: a value set on it later, as ApplyProxySettings
  // does, is seen through prefs_.
  prefs_ = std::make_unique<prefs::PrefService>(std::move(registry), std::move(user_store), in_memory_pref_store_,
                                                std::move(extension_store));

  // Seeds the list only when it is empty, so a stored choice of languages stands. A list that was
  // emptied is filled again the next time the profile is made, if the locale has a dictionary.
  if (prefs_->GetList(kSpellCheckDictionariesPref).empty()) {
    const std::string language = LocaleSpellCheckLanguage();
    if (!language.empty()) {
      base::Value::List languages;
      languages.Append(language);
      prefs_->SetList(kSpellCheckDictionariesPref, std::move(languages));
    }
  }
}

void SessionContext::CommitPrefs() {
  // May be called when there is no preference service, and then does nothing.
  if (prefs_) prefs_->CommitPendingWrite();
}

std::string SessionContext::GetUserAgent() const {
  // The profile's own user agent comes first, even when it is an empty string; then the client's,
  // and "" when there is no client.
  if (user_agent_override_) return *user_agent_override_;
  BrowserClient* client = BrowserClient::Get();
  return client ? client->GetUserAgent() : std::string();
}

content::PermissionControllerDelegate* SessionContext::GetPermissionControllerDelegate() {
  return GetPermissionManager();
}

content::FileSystemAccessPermissionContext* SessionContext::GetFileSystemAccessPermissionContext() {
  return GetFileAccessPermissions();
}

FileAccessPermissions* SessionContext::GetFileAccessPermissions() {
  // Made on first use and kept until the destructor, so the engine, which comes through
  // GetFileSystemAccessPermissionContext, and direct callers share one object and its state.
  if (!file_access_permissions_) file_access_permissions_ = std::make_unique<FileAccessPermissions>(this);
  return file_access_permissions_.get();
}

PermissionManager* SessionContext::GetPermissionManager() {
  // As with file access, the engine's delegate and the direct callers get the same manager.
  if (!permission_manager_) permission_manager_ = std::make_unique<PermissionManager>(this);
  return permission_manager_.get();
}

void SessionContext::SetTlsSettings(net::TlsSettings settings) {
  // The settings are kept even when no client is bound, because the next network context takes
  // them from CreateNetworkContextParams. A bound client is also told at once.
  tls_settings_ = std::move(settings);
  if (tls_settings_client_.is_bound()) tls_settings_client_->OnTlsSettingsUpdated(*tls_settings_);
}

void SessionContext::BindNetworkClientRemote(ipc::PendingRemote<net::TlsSettingsClient> client) {
  // Bind needs an unbound remote, so the client of an earlier network context is let go first.
  tls_settings_client_.reset();
  tls_settings_client_.Bind(std::move(client));
}

net::NetworkContext* SessionContext::GetNetworkContext() {
  content::StoragePartition* partition = GetDefaultStoragePartition();
  return partition ? partition->GetNetworkContext() : nullptr;
}

net::NetworkContextParams SessionContext::CreateNetworkContextParams(
    ipc::PendingReceiver<net::TlsSettingsClient>* tls_settings_client) {
  net::NetworkContextParams params;
  params.user_agent = GetUserAgent();
  if (BrowserProcessObject* root = BrowserProcessObject::Get()) {
    params.accept_language = net::HttpUtil::GenerateAcceptLanguageHeader(root->GetApplicationLocale());
  }
  // Read from the layered preferences at this moment, so proxy settings applied earlier in the run
  // carry over to a new context.
  params.proxy_config = ReadProxyConfig(*GetPrefs());
  params.data_path = GetPath();
  params.in_memory = IsOffTheRecord();
  params.http_cache_enabled = http_cache_enabled_;
  // A limit for the cache on disk only.
  if (!IsOffTheRecord()) params.http_cache_limit = http_cache_limit_;
  params.tls_settings = CloneTlsSettings();
  // The two ends of one pipe: the caller gets the receiver for the new network context, and the
  // remote stays here so that SetTlsSettings can reach that context. Binding it replaces the
  // previous context's client.
  ipc::PendingRemote<net::TlsSettingsClient> client;
  *tls_settings_client = client.InitWithNewPipeAndPassReceiver();
  BindNetworkClientRemote(std::move(client));
  return params;
}

content::DownloadManagerDelegate* SessionContext::GetDownloadManagerDelegate() {
  // The delegate is tied to this context's download manager, and later calls return the same one.
  if (!download_delegate_) {
    download_delegate_ =
        std::make_unique<SessionDownloadDelegate>(content::DownloadManager::GetForBrowserContext(this));
  }
  return download_delegate_.get();
}

scoped_refptr<net::SharedUrlLoaderFactory> SessionContext::GetUrlLoaderFactory() {
  if (url_loader_factory_) return url_loader_factory_;
  // The absence of a network context is not remembered: null is returned now, and a later call
  // tries again.
  net::NetworkContext* network_context = GetNetworkContext();
  if (!network_context) return nullptr;
  ipc::PendingRemote<net::UrlLoaderFactory> factory;
  // The main process's own loads: process 0, which the service serves untrusted (it names no initiator of
  // its own).
  network_context->CreateUrlLoaderFactory(factory.InitWithNewPipeAndPassReceiver(),
                                          {.process_id = 0, .is_trusted = false, .opaque_response_blocking = false});
  // The client gets the factory by pointer and may put its own in place, so this has to happen
  // before the pipe is wrapped and kept below.
  if (BrowserClient* client = BrowserClient::Get()) {
    client->WillCreateURLLoaderFactory(this, nullptr, -1, content::UrlLoaderFactoryType::kNavigation, &factory);
  }
  // Callers share this factory by reference count, so the destructor drops only the profile's own
  // reference.
  url_loader_factory_ = base::MakeRefCounted<net::SharedUrlLoaderFactory>(std::move(factory));
  return url_loader_factory_;
}

}  // namespace browser
