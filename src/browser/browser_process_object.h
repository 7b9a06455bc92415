#pragma once

// The main process's root object: the one owner of the services that belong to the process rather than to a
// window or a profile. It holds the application object, the open-window list, the browsing profiles, the
// media-capture registry, the observers of renderer processes, the system network context, the service-process
// launcher, the device service,
// renderers' spell checking, the display service, the local state (the preferences saved across runs of the
// application, in <user-data directory>/local-state), the encryption component (its key in <user-data
// directory>/safe-storage-key), the crash-report uploader and the application and system locales.
//
// The main parts own it: they create it first and destroy it last, after the script environment, and drive
// it through their stages:
//
//   BrowserProcessObject process_object;   // the services exist from here on
//   process_object.CreateLocalState();     // once the script environment is loaded
//   process_object.CreateOsCrypt();        // likewise: the main script may have moved the user-data directory
//   ... main loop ...
//   process_object.PostMainLoopRun();      // browsing profiles (the default last), then the local state's
//                                          // unsaved changes start on their way to the file
//
// Objects get the services they use handed in by whoever makes them, never through a process-wide lookup of
// their own. Script modules are the exception: a module's initialiser has no other way in than Get(), the
// process's one accessor, and hands what it takes from there on. A service the process gains is one more
// member here, declared after those it uses (members are destroyed in reverse order), with a getter; it is
// made with the root object unless it needs a later stage, and torn down by the stage that ends its use.
// Renderer and utility processes will have a root object of their own in the same shape.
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
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/service_process_launcher.h"
#include "engine/crash/report_uploader.h"
#include "engine/device/device_service.h"
#include "engine/net/network_context.h"
#include "engine/os_crypt/os_crypt.h"
#include "engine/prefs/pref_registry_simple.h"
#include "engine/prefs/pref_service.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/pref_value_map_store.h"
#include "src/browser/page/page_id_registry.h"
#include "src/browser/permissions/media_capture_devices.h"
#include "src/browser/render_process_observer.h"
#include "src/browser/session/session_context_registry.h"
#include "src/browser/spellcheck/spell_check_hosts.h"
#include "src/browser/utility/utility_process_registry.h"
#include "src/browser/window/open_window_list.h"
#include "src/runtime/path_keys.h"

namespace display {
class Screen;
}

namespace browser {

class BrowserApplication;

// The path-service key of the user-data directory, whose answer holds the local-state file.
inline constexpr int kUserDataDirPathKey = runtime::DIR_SESSION_DATA;
inline constexpr char kLocalStateFileName[] = "local-state";
inline constexpr char kOsCryptKeyFileName[] = "safe-storage-key";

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

  // The live object; null when there is none. For script modules' initialisers only (see the top of the file).
  static BrowserProcessObject* Get();

  // The services, each for the root object's lifetime.
  BrowserApplication* application() { return application_.get(); }
  OpenWindowList* window_list() { return &window_list_; }
  SessionContextRegistry* session_contexts() { return &session_contexts_; }
  browser::PageIdRegistry* page_ids() { return &page_ids_; }
  MediaCaptureDevices* media_capture_devices() { return &media_capture_devices_; }
  // The browser client tells these about every renderer process.
  base::ObserverList<RenderProcessObserver>& render_process_observers() {
    DCHECK_ON_MAIN_THREAD();
    return render_process_observers_;
  }
  // The network context of the process as a whole, not of a profile: utility children load and resolve
  // through it.
  net::NetworkContext* system_network_context() { return &system_network_context_; }
  // The utility children that each run one service; they are asked to end when the root object goes.
  content::ServiceProcessLauncher* service_process_launcher() { return &service_process_launcher_; }
  // The script objects of the utility children that run application scripts, by process id.
  UtilityProcessRegistry* utility_processes() { return &utility_processes_; }
  // The machine's devices (the wake locks).
  device::DeviceService* device_service() { return &device_service_; }
  // Renderers' spelling, in the application locale's language (BindSpellCheckHost binds a frame's pipe).
  browser::SpellCheckHosts* spell_check_hosts() { return &spell_check_hosts_; }
  void BindSpellCheckHost(ipc::PendingReceiver<page_ipc::SpellCheckHost> receiver) {
    spell_check_hosts_.Bind(application_locale_, std::move(receiver));
  }

  // For objects that may outlive the root object: the browser client (the engine keeps it beyond the main
  // parts) and script objects, whose isolate a test may keep longer.
  base::WeakPtr<BrowserProcessObject> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // Every preference the local state holds.
  static void RegisterLocalStatePrefs(prefs::PrefRegistrySimple* registry);

  // Reads the local-state file (blocking) and builds the local state over it, with the command line's
  // preferences on top. An unreadable or corrupt file gives a local state without saved values, which the
  // next save replaces. Stops the process when the user-data directory is unknown. Once only.
  void CreateLocalState();

  // Writes the proxy configuration that the process's switches ask for into `store` (see the top of the
  // file); writes nothing without such a switch, or without a store.
  static void ApplyProxySwitches(prefs::WriteablePrefStore* store);

  // The end of the main loop: destroys the browsing profiles (the default one last), then starts writing the
  // local state's unsaved changes, which reach the file before the thread pool has shut down.
  void PostMainLoopRun();

  // Null before CreateLocalState.
  prefs::PrefService* GetLocalState() { return local_state_.get(); }

  // Creates the encryption component over the key file in the user-data directory; the key is read or made on
  // its first use. Stops the process when the user-data directory is unknown. Once only.
  void CreateOsCrypt();
  // Null before CreateOsCrypt.
  os_crypt::OsCrypt* os_crypt() { return os_crypt_.get(); }

  // Starts sending the crash reports finished in `dump_directory` to the client's server (crash::ReportUploader)
  // until the root object goes. False when the directory cannot be watched. Once only.
  bool StartCrashReportUploads(const base::FilePath& dump_directory, crash::CrashReporterClient* client);

  // Creates the display service and installs it for the process (display::Screen::Get()) until the root object
  // goes. Once only, before the engine's threads start.
  void CreateScreen();
  // Null before CreateScreen.
  display::Screen* screen() { return screen_.get(); }

  const std::string& GetApplicationLocale() const { return application_locale_; }
  void SetApplicationLocale(const std::string& locale) { application_locale_ = locale; }
  // Stored before the engine's threads start; the application locale may differ from it.
  const std::string& GetSystemLocale() const { return system_locale_; }
  void SetSystemLocale(const std::string& locale) { system_locale_ = locale; }

 private:
  // The application object observes the window list, so the list is declared first.
  OpenWindowList window_list_;
  SessionContextRegistry session_contexts_;
  // Pages go with their script objects, before the profiles they use.
  browser::PageIdRegistry page_ids_;
  MediaCaptureDevices media_capture_devices_;
  base::ObserverList<RenderProcessObserver> render_process_observers_;
  std::unique_ptr<BrowserApplication> application_;
  net::NetworkContext system_network_context_;
  // After the application object, so that its children are asked to end first.
  content::ServiceProcessLauncher service_process_launcher_;
  UtilityProcessRegistry utility_processes_;
  device::DeviceService device_service_;
  browser::SpellCheckHosts spell_check_hosts_;

  std::unique_ptr<prefs::PrefService> local_state_;
  std::unique_ptr<os_crypt::OsCrypt> os_crypt_;
  std::unique_ptr<crash::ReportUploader> crash_report_uploader_;
  std::unique_ptr<display::Screen> screen_;
  std::string application_locale_;
  std::string system_locale_;
  scoped_refptr<prefs::ValueMapPrefStore> command_line_prefs_;

  base::WeakPtrFactory<BrowserProcessObject> weak_factory_{this};
};

}  // namespace browser
