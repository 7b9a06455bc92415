/*
 * Builds the process-wide services in stages and takes them down again. The constructor publishes
 * the object through a global pointer and makes the application object; later calls add the
 * screen, local state, encryption and crash uploads, and a CHECK in each stops the process on a
 * second call. Proxy switches go into a command-line preference store, which is joined with the
 * saved file in the preference service, and the result configures the system network context.
 * PostMainLoopRun ends the profiles while the other services still exist.
 */
#include "src/browser/browser_process_object.h"

#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/task_traits.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/values/values.h"
#include "engine/prefs/pref_json_store.h"
#include "engine/prefs/pref_proxy_config_dictionary.h"
#include "engine/ui/display/screen.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/net/proxy_settings.h"
#include "src/browser/net/script_request_host.h"

namespace browser {

namespace {

// Does not own the object: the constructor sets it and the destructor clears it. It has no lock,
// which is why both check for the main thread.
BrowserProcessObject* g_browser_process_object = nullptr;

}  // namespace

BrowserProcessObject::BrowserProcessObject() {
  DCHECK_ON_MAIN_THREAD();
  CHECK(!g_browser_process_object) << "a second browser-process object";
  // Set before the application object is made, so Get() already answers during that step, though
  // application() is still null then.
  g_browser_process_object = this;
  application_ = std::make_unique<BrowserApplication>(&window_list_);
  ScriptRequestHost::InstallForProcess();
}

BrowserProcessObject::~BrowserProcessObject() {
  DCHECK_ON_MAIN_THREAD();
  ScriptRequestHost::UninstallForProcess();
  // Runs before the members are destroyed, so the process-wide pointer is cleared while the screen
  // still exists and is never left dangling.
  if (screen_) display::Screen::SetScreenInstance(nullptr);
  DCHECK(g_browser_process_object == this);
  // Members are destroyed after this body, so Get() returns null to anything their destructors
  // call.
  g_browser_process_object = nullptr;
}

// static
BrowserProcessObject* BrowserProcessObject::Get() { return g_browser_process_object; }

void BrowserProcessObject::CreateScreen() {
  CHECK(!screen_) << "the display service is created once";
  screen_ = std::make_unique<display::Screen>();
  display::Screen::SetScreenInstance(screen_.get());
}

// static
void BrowserProcessObject::RegisterLocalStatePrefs(prefs::PrefRegistrySimple* registry) {
  registry->RegisterDictionaryPref(kProxyPref);
}

void BrowserProcessObject::CreateLocalState() {
  CHECK(!local_state_) << "the local state exists already";
  auto registry = base::MakeRefCounted<prefs::PrefRegistrySimple>();
  // The registry is moved into the preference service below, so the preferences are registered
  // while it is still held here.
  RegisterLocalStatePrefs(registry.get());

  command_line_prefs_ = base::MakeRefCounted<prefs::ValueMapPrefStore>();
  ApplyProxySwitches(command_line_prefs_.get());

  base::FilePath user_data_dir;
  CHECK(base::PathService::Get(kUserDataDirPathKey, &user_data_dir)) << "the user-data directory is unknown";
  base::FilePath local_state_path = user_data_dir.Append(kLocalStateFileName);

  scoped_refptr<prefs::JsonPrefStore> user_prefs;
  {
    // Nothing may use the local state before it is read, so the read cannot wait for the thread pool.
    base::ScopedAllowBlocking allow_blocking;
    user_prefs = base::MakeRefCounted<prefs::JsonPrefStore>(
        local_state_path, base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
    user_prefs->ReadPrefs();
  }
  // The command-line store is copied, not moved, so this object keeps its own reference to it.
  local_state_ = std::make_unique<prefs::PrefService>(std::move(registry), std::move(user_prefs), command_line_prefs_);
  // The main process's own connections go as the local state (with this run's switches) says.
  system_network_context_.SetProxyConfig(ReadProxyConfig(*local_state_));
}

void BrowserProcessObject::CreateOsCrypt() {
  CHECK(!os_crypt_) << "the encryption component exists already";
  base::FilePath user_data_dir;
  CHECK(base::PathService::Get(kUserDataDirPathKey, &user_data_dir)) << "the user-data directory is unknown";
  os_crypt_ = std::make_unique<os_crypt::OsCrypt>(user_data_dir.Append(kOsCryptKeyFileName));
}

bool BrowserProcessObject::StartCrashReportUploads(const base::FilePath& dump_directory,
                                                   crash::CrashReporterClient* client) {
  CHECK(!crash_report_uploader_) << "crash reports are uploaded already";
  // Stored before it is started and kept even when Start() fails, so calling again after a false
  // result stops the process.
  crash_report_uploader_ = std::make_unique<crash::ReportUploader>(dump_directory, client);
  return crash_report_uploader_->Start();
}

// static
void BrowserProcessObject::ApplyProxySwitches(prefs::WriteablePrefStore* store) {
  // Without a command line (a test's) there are no switches.
  if (!store || !base::CommandLine::InitializedForCurrentProcess()) return;
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  base::Value::Dict config;
  // With both --no-proxy-server and --proxy-server=a:80 the result is direct connections and the
  // servers are not read. --proxy-bypass-list alone matches no branch.
  if (command_line.HasSwitch(kNoProxyServerSwitch)) {
    config = prefs::ProxyConfigDictionary::CreateDirect();
  } else if (command_line.HasSwitch(kProxyPacUrlSwitch)) {
    config = prefs::ProxyConfigDictionary::CreatePacScript(command_line.GetSwitchValueASCII(kProxyPacUrlSwitch));
  } else if (command_line.HasSwitch(kProxyAutoDetectSwitch)) {
    config = prefs::ProxyConfigDictionary::CreateAutoDetect();
  } else if (command_line.HasSwitch(kProxyServerSwitch)) {
    config = prefs::ProxyConfigDictionary::CreateFixedServers(command_line.GetSwitchValueASCII(kProxyServerSwitch),
                                                              command_line.GetSwitchValueASCII(kProxyBypassListSwitch));
  } else {
    // Leaves the store without a value, since even an empty one in this layer would hide the saved
    // configuration.
    return;
  }
  store->SetValue(kProxyPref, base::Value(std::move(config)));
}

void BrowserProcessObject::PostMainLoopRun() {
  // Profiles go first, so a preference changed while they are destroyed is still part of the write
  // below. The local state is null when the process ends before CreateLocalState.
  session_contexts_.DestroyAllContexts();
  if (local_state_) local_state_->CommitPendingWrite();
}

}  // namespace browser
