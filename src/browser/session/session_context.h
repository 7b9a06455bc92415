#pragma once

// A browsing profile: the storage, cookies and settings that a group of pages shares. A profile is named by a
// partition name and whether it lives in memory only, or by a folder of its own; the process's
// SessionContextRegistry makes and owns them.
//
// A profile is the engine's browsing context of its pages and holds its per-profile services
// (content::BrowserContext). It owns its preferences, made and read when it is made, its permission manager
// and its storage partition with the partition's network context (both made on first use), and the settings
// its session changes (user agent, TLS settings, the screen-capture handler). A profile on disk keeps its
// files in the user-data directory (the default profile), in its "Partitions/<name>" folder there (bytes other
// than letters, digits, '-' and '_' written %XX, so that no name leaves that folder or shares one), or in the
// folder it is named by. A profile in memory has no folder: nothing of it reaches the disk.
//
// Main thread only.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/download/download_manager_delegate.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/remote.h"
#include "engine/net/shared_url_loader_factory.h"
#include "engine/net/tls_settings.h"
#include "engine/prefs/pref_service.h"
#include "engine/prefs/pref_value_map_store.h"
#include "src/binding/translated_callback.h"
#include "src/browser/protocol/scheme_handler_registry.h"
#include "src/browser/session/runtime_storage_policy.h"

namespace browser {

class FileAccessPermissions;
class CookieChangeNotifier;
class PermissionManager;

// The preferences every profile registers.
inline constexpr char kFileChooserFolderPref[] = "selectfile.last_directory";
inline constexpr char kDownloadFolderPref[] = "download.default_directory";
inline constexpr char kSpellCheckDictionariesPref[] = "spellcheck.dictionaries";
// The file of a profile's preferences in its folder, and the folder of the partitions' folders.
inline constexpr char kPreferencesFileName[] = "Preferences";
inline constexpr char kPartitionsFolderName[] = "Partitions";

class SessionContext : public content::BrowserContext {
 public:
  struct Key {
    enum Kind : int32_t { kPartition = 0, kDirectory = 1 };

    // A partition's key; the empty name on disk is the default profile.
    static Key ForPartition(std::string name, bool in_memory) { return {kPartition, std::move(name), in_memory}; }
    // A folder's key: its canonical absolute path.
    static Key ForDirectory(const base::FilePath& path) { return {kDirectory, path.value(), false}; }

    // By kind, then name byte by byte (a prefix first), then on disk before in memory.
    auto operator<=>(const Key&) const = default;

    int32_t kind = kPartition;
    std::string name;
    bool in_memory = false;
  };

  // The screen-capture handler: the request and the reply, which takes the script's arguments as they are.
  using ScreenCaptureHandler =
      base::RepeatingCallback<void(base::Value::Dict request, binding::TranslatedCallback reply)>;

  // A partition name as one folder name: letters, digits, '-' and '_' stay with their case, every other byte
  // is written %XX, so that no name leaves the partitions folder or shares another name's folder.
  static std::string PartitionFolderName(const std::string& partition);
  // The session context `context` is, or null for a browser context of another kind (the test controls'
  // plain pages run in one).
  static SessionContext* FromBrowserContext(content::BrowserContext* context);

  // `options` only matter now: {cacheEnabled: bool}.
  SessionContext(Key key, const base::Value::Dict& options);
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;
  ~SessionContext() override;

  const Key& key() const { return key_; }
  // The key as text: "disk:<name>" or "memory:<name>" for a partition, "folder:<path>".
  std::string Describe() const;
  bool IsDefault() const { return key_ == Key(); }

  // content::BrowserContext:
  bool IsOffTheRecord() const override { return key_.in_memory; }
  base::FilePath GetPath() const override { return data_path_; }
  content::PermissionControllerDelegate* GetPermissionControllerDelegate() override;
  content::FileSystemAccessPermissionContext* GetFileSystemAccessPermissionContext() override;

  // The profile's preferences: a JSON file in its folder, under the values this run's switches and the
  // extensions imply. A profile on disk writes a change within a second (on the worker pool); CommitPrefs
  // starts writing them now. A profile in memory starts from the default profile's file and never writes.
  prefs::PrefService* GetPrefs() { return prefs_.get(); }
  void CommitPrefs();
  // The layer of this run's settings (the proxy settings a session applies).
  prefs::ValueMapPrefStore* GetInMemoryPrefStore() { return in_memory_pref_store_.get(); }

  // The override once the session set one, else the browser client's.
  std::string GetUserAgent() const;
  void SetUserAgentOverride(std::string user_agent) { user_agent_override_ = std::move(user_agent); }

  bool IsHttpCacheEnabled() const { return http_cache_enabled_; }
  int32_t GetHttpCacheLimit() const { return http_cache_limit_; }

  // Every cookie change of the profile, made with the profile.
  CookieChangeNotifier* GetCookieChangeNotifier() { return cookie_change_notifier_.get(); }

  // Made on first use.
  PermissionManager* GetPermissionManager();
  // The grants of files and folders to the profile's pages, made on first use.
  FileAccessPermissions* GetFileAccessPermissions();
  RuntimeStoragePolicy* GetStoragePolicy() { return storage_policy_.get(); }

  // Replaces the settings and pushes them to the network context once there is one.
  void SetTlsSettings(net::TlsSettings settings);
  std::optional<net::TlsSettings> CloneTlsSettings() const { return tls_settings_; }
  // The network context's end of the pushed settings; an earlier one is dropped.
  void BindNetworkClientRemote(ipc::PendingRemote<net::TlsSettingsClient> client);

  void SetScreenCaptureHandler(ScreenCaptureHandler handler) { screen_capture_handler_ = std::move(handler); }
  const ScreenCaptureHandler& screen_capture_handler() const { return screen_capture_handler_; }

  // The network context of the profile's storage partition, made on first use; null once the profile shuts
  // down.
  net::NetworkContext* GetNetworkContext();
  // The profile's own factory, made once and shared: it loads as the main process through the network
  // context, with what the browser client layers over it.
  scoped_refptr<net::SharedUrlLoaderFactory> GetUrlLoaderFactory() override;
  // The delegate of the profile's downloads (src/browser/download/), made on the engine's first request.
  content::DownloadManagerDelegate* GetDownloadManagerDelegate() override;

  // The schemes scripts serve and override in this profile.
  SchemeHandlerRegistry* scheme_handlers() { return scheme_handlers_.get(); }

  // Runs when the profile is destroyed.
  void SetDestructionCallbackForTesting(base::OnceClosure callback) { destruction_callback_ = std::move(callback); }

 protected:
  // content::BrowserContext:
  net::NetworkContextParams CreateNetworkContextParams(
      ipc::PendingReceiver<net::TlsSettingsClient>* tls_settings_client) override;

 private:
  // The data folder of a key: the session-data folder, a partition's folder in it, or the key's own folder.
  static base::FilePath DataPathOf(const Key& key);
  void InitPreferences();

  const Key key_;
  const scoped_refptr<prefs::ValueMapPrefStore> in_memory_pref_store_;
  std::unique_ptr<prefs::PrefService> prefs_;
  const std::unique_ptr<SchemeHandlerRegistry> scheme_handlers_ = std::make_unique<SchemeHandlerRegistry>();
  std::unique_ptr<PermissionManager> permission_manager_;
  std::unique_ptr<FileAccessPermissions> file_access_permissions_;
  std::unique_ptr<content::DownloadManagerDelegate> download_delegate_;
  std::unique_ptr<CookieChangeNotifier> cookie_change_notifier_;
  const scoped_refptr<RuntimeStoragePolicy> storage_policy_;
  std::optional<std::string> user_agent_override_;
  const base::FilePath data_path_;
  bool http_cache_enabled_ = true;
  int32_t http_cache_limit_ = 0;
  scoped_refptr<net::SharedUrlLoaderFactory> url_loader_factory_;
  std::optional<net::TlsSettings> tls_settings_ = net::TlsSettings();
  ipc::Remote<net::TlsSettingsClient> tls_settings_client_;
  ScreenCaptureHandler screen_capture_handler_;
  base::OnceClosure destruction_callback_;
};

}  // namespace browser
