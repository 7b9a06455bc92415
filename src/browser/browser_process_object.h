#pragma once

// The main process's process-wide object: the services that belong to the process rather than to a window
// or a profile. Today that is the local state (the preferences saved across runs of the application, in
// <user-data directory>/local-state) and the application and system locales.
//
// The main parts create it first and destroy it last but one, and drive it through their stages:
//
//   BrowserProcessObject process_object;   // BrowserProcessObject::Get() answers it from now on
//   process_object.CreateLocalState();     // once the script environment is loaded
//   ... main loop ...
//   process_object.PostMainLoopRun();      // saves what the local state still holds unsaved
//
// Used on the main thread. The local state's file is written on the thread pool, which must exist before
// CreateLocalState.
//
// Proxy switches become the proxy preference of the command-line layer, so they override the saved
// configuration for this run without replacing it. The first of these that is present wins:
//
//   --no-proxy-server                  direct connections
//   --proxy-pac-url=<url>              the proxy script at <url>
//   --proxy-auto-detect                the proxy script is discovered on the network
//   --proxy-server=<servers>           fixed servers, and --proxy-bypass-list=<hosts> (empty when absent)

#include <memory>
#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/prefs/pref_registry_simple.h"
#include "engine/prefs/pref_service.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/pref_value_map_store.h"
#include "src/runtime/path_keys.h"

namespace browser {

// The path-service key of the user-data directory, whose answer holds the local-state file.
inline constexpr int kUserDataDirPathKey = runtime::DIR_SESSION_DATA;
inline constexpr char kLocalStateFileName[] = "local-state";

// The proxy configuration (a prefs::ProxyConfigDictionary value).
inline constexpr char kProxyPref[] = "proxy";

inline constexpr char kNoProxyServerSwitch[] = "no-proxy-server";
inline constexpr char kProxyPacUrlSwitch[] = "proxy-pac-url";
inline constexpr char kProxyAutoDetectSwitch[] = "proxy-auto-detect";
inline constexpr char kProxyServerSwitch[] = "proxy-server";
inline constexpr char kProxyBypassListSwitch[] = "proxy-bypass-list";

class BrowserProcessObject {
 public:
  // Only one exists at a time.
  BrowserProcessObject();
  BrowserProcessObject(const BrowserProcessObject&) = delete;
  BrowserProcessObject& operator=(const BrowserProcessObject&) = delete;
  ~BrowserProcessObject();

  // The live object; null when there is none.
  static BrowserProcessObject* Get();

  // Every preference the local state holds.
  static void RegisterLocalStatePrefs(prefs::PrefRegistrySimple* registry);

  // Reads the local-state file (blocking) and builds the local state over it, with the command line's
  // preferences on top. An unreadable or corrupt file gives a local state without saved values, which the
  // next save replaces. Stops the process when the user-data directory is unknown. Once only.
  void CreateLocalState();

  // Writes the proxy configuration that the process's switches ask for into `store` (see the top of the
  // file); writes nothing without such a switch, or without a store.
  static void ApplyProxySwitches(prefs::WriteablePrefStore* store);

  // Starts writing the local state's unsaved changes; they reach the file before the thread pool has shut
  // down.
  void PostMainLoopRun();

  // Null before CreateLocalState.
  prefs::PrefService* GetLocalState() { return local_state_.get(); }

  const std::string& GetApplicationLocale() const { return application_locale_; }
  void SetApplicationLocale(const std::string& locale) { application_locale_ = locale; }
  // Stored before the engine's threads start; the application locale may differ from it.
  const std::string& GetSystemLocale() const { return system_locale_; }
  void SetSystemLocale(const std::string& locale) { system_locale_ = locale; }

 private:
  std::unique_ptr<prefs::PrefService> local_state_;
  std::string application_locale_;
  std::string system_locale_;
  scoped_refptr<prefs::ValueMapPrefStore> command_line_prefs_;
};

}  // namespace browser
