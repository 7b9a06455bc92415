#pragma once

// The app module's one object: the running application as the main script sees it. It turns the
// application object's life-cycle notifications into events on its wrapper ("will-finish-launching",
// "ready", "before-quit", "will-quit", "quit", ...), binds the application object's own operations (quit,
// exit, name, version, readiness) and adds the application's paths, its packaged test and its locales. It
// also keeps one process record per live process of the application: the main process under id -1, each
// renderer from its ready notice to its exit, and each other child process of the engine from its launch to
// its end; a child that crashes or is killed is told to scripts ("child-process-gone"), and so are updates of
// the engine's GPU information ("gpu-info-update").
//
//   const { app } = process._linkedBinding('kestrane_app');   // the runtime's own scripts only
//   app.on('before-quit', (event) => event.preventDefault());
//   await app.whenReady();
//
// The object is made on first use (App::Get) with the services it takes from the process's root object
// (BrowserProcessObject), which outlives it; it lives until the script engine that holds its wrapper goes.
// Until the module has made its wrapper, notifications emit nothing and count as not prevented.
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/process.h"
#include "engine/base/task/cancelable_task_tracker.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/browser_child_process_observer.h"
#include "engine/content/browser/gpu_data_manager_observer.h"
#include "engine/content/browser/process_singleton.h"
#include "engine/content/common/child_process_id.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/net/url.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/event_emission.h"
#include "src/browser/app/api/process_metric.h"
#include "src/browser/app/browser_application_observer.h"
#include "src/browser/net/proxy_lookup_queue.h"
#include "src/browser/render_process_observer.h"

namespace browser {
class BrowserApplication;
class BrowserProcessObject;
}  // namespace browser

namespace api {

// The module's one export (the module's record is "kestrane_app", see builtin_modules.inc).
inline constexpr char kAppExportName[] = "app";
// The init script's check of the default user-data folder, beside the object (never on it).
inline constexpr char kCheckUserDataExportName[] = "checkUserDataDirectory";

// The module's initialiser: exports the application object's wrapper under kAppExportName.
void InitializeAppModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                         void* priv);

class App : public gin::Wrappable<App>,
            public browser::BrowserApplicationObserver,
            public content::GpuDataManagerObserver,
            public content::BrowserChildProcessObserver,
            public browser::RenderProcessObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The id of the main process's own record: the engine's invalid child-process id.
  static constexpr int kMainProcessId = content::kInvalidChildProcessId;

  using ProcessMetricList = std::vector<std::pair<int, std::unique_ptr<ProcessMetric>>>;

  // The one object, made on first use. Stops the process when there is no root object.
  static App* Get();

  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The module's initialiser keeps the isolate and the wrapper's context.
  friend void InitializeAppModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context, void* priv);

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return "App"; }

  // Emits `name` with `value` as its only argument (no event object); nothing while there is no wrapper.
  void EmitValueEvent(std::string_view name, v8::Local<v8::Value> value);

  // browser::RenderProcessObserver: renderers get the application path on their command line, and have a
  // process record from their ready notice to their exit.
  void AddRendererSwitches(base::CommandLine* command_line) override;
  void OnRenderProcessReady(content::RenderProcessHost* host) override;
  void OnRenderProcessExited(content::RenderProcessHost* host,
                             const content::ChildProcessTerminationInfo& info) override;
  // The opener's page tells of the request (its window-open event); the request goes on whatever the event.
  void OnOpenWindowRequest(content::RenderFrameHost* opener, const content::OpenWindowRequest& request) override;

  // The application's folder or archive, as the start-up script gave it; empty until then.
  base::FilePath GetAppPath() const { return app_path_; }
  void SetAppPath(const base::FilePath& app_path) { app_path_ = app_path; }

  // The records of the live processes, sorted by id (the main process's first).
  const ProcessMetricList& process_metrics() const { return process_metrics_; }
  // A record for the child process `id`, replacing the one it had.
  void RecordChildProcess(int32_t type, int id, const base::Process& process, const std::string& service_name,
                          const std::string& name);
  void RemoveChildProcess(int id);

  // Members of the script object (see docs/api.md for their names).
  v8::Local<v8::Value> GetLoginItemSettings(binding::CallArguments* args);
  // The application that handles a URL's scheme (app_protocol_handler.cc).
  std::u16string GetApplicationNameForProtocol(const net::Url& url);
  v8::Local<v8::Promise> GetApplicationInfoForProtocol(v8::Isolate* isolate, const net::Url& url);
  // The badge: a count, or none (no argument or undefined) for a badge without a number.
  bool SetBadgeCount(binding::CallArguments* args);
  // The jump list (app_jump_list.cc).
  v8::Local<v8::Value> GetJumpListSettings(v8::Isolate* isolate);
  std::string SetJumpList(binding::ErrorRaiser errors, v8::Local<v8::Value> value);
  // The network service's host resolver (app_host_resolver.cc).
  static void ConfigureHostResolver(binding::ErrorRaiser errors, binding::Dictionary options);
  // The main process's proxy, kept in the local state (app_proxy.cc).
  v8::Local<v8::Promise> SetProxy(binding::CallArguments* args);
  // A promise of the PAC-style text of the system context's proxies for `url`, through the process's one
  // lookup queue (app_proxy.cc).
  v8::Local<v8::Promise> ResolveProxy(v8::Isolate* isolate, net::Url url);
  bool IsPackaged();
  base::FilePath GetPath(binding::ErrorRaiser errors, const std::string& name);
  void SetPath(binding::ErrorRaiser errors, const std::string& name, const base::FilePath& path);
  void SetAppLogsPath(binding::ErrorRaiser errors, binding::CallArguments* args);
  void SetActivityType(const std::string& type);
  std::string GetLocale();
  std::string GetSystemLocale(binding::ErrorRaiser errors);
  std::string GetLocaleCountryCode();
  bool IsRunningElevated();

  // The single-instance lock (app_single_instance.cc).
  bool HasSingleInstanceLock() const { return process_singleton_ != nullptr; }
  bool RequestSingleInstanceLock(binding::CallArguments* args);
  void ReleaseSingleInstanceLock();

  // Relaunch and the switches that take effect on one side of readiness (app_startup_switches.cc).
  bool Relaunch(binding::CallArguments* args);
  bool IsAccessibilitySupportEnabled();
  void SetAccessibilitySupportEnabled(binding::ErrorRaiser errors, bool enabled);
  void DisableHardwareAcceleration(binding::ErrorRaiser errors);
  void DisableDomainBlockingFor3DApis(binding::ErrorRaiser errors);
  void EnableSandbox(binding::ErrorRaiser errors);

  // Metrics and the GPU's state (app_metrics.cc).
  v8::Local<v8::Value> GetAppMetrics(v8::Isolate* isolate);
  // The icon the desktop shows for the file (app_file_icon.cc).
  v8::Local<v8::Promise> GetFileIcon(const base::FilePath& path, binding::CallArguments* args);
  base::Value GetGpuFeatureStatus();
  // "basic" or "complete" GPU information (app_gpu_info.cc).
  v8::Local<v8::Promise> GetGpuInfo(v8::Isolate* isolate, const std::string& kind);

  // The browser client's user agent when nothing more specific is set.
  std::string GetUserAgentFallback();
  void SetUserAgentFallback(const std::string& user_agent);

 private:
  explicit App(browser::BrowserProcessObject* process_object);
  ~App() override;

  // Emits `name` with a fresh event object and `values` on the wrapper; true when a listener prevented the
  // default. Nothing is emitted, and the answer is false, while there is no wrapper.
  template <typename... Values>
  bool Emit(std::string_view name, const Values&... values) {
    if (wrapper_context_.IsEmpty()) return false;
    v8::HandleScope handle_scope(isolate_);
    v8::Context::Scope context_scope(wrapper_context_.Get(isolate_));
    return binding::EmitPreventableEvent(isolate_, this, name, values...);
  }

  // browser::BrowserApplicationObserver:
  void OnBeforeQuit(bool* prevent_default) override;
  void OnWillQuit(bool* prevent_default) override;
  void OnAllWindowsClosed() override;
  void OnQuit() override;
  void OnPreventableTextNotification(bool* prevent_default, const std::string& text) override;
  void OnTextNotification(const std::string& text) override;
  void OnFlagNotification(bool flag) override;
  void OnWillFinishLaunching() override;
  void OnFinishedLaunching(base::Value::Dict launch_info) override;
  void OnAccessibilitySupportChanged() override;
  void OnBeforeMainLoopRun() override;
  void OnBeforeCreateThreads() override;

  // content::GpuDataManagerObserver:
  void OnGpuInfoUpdate() override;

  // content::BrowserChildProcessObserver:
  void OnChildProcessLaunchedAndConnected(const content::ChildProcessData& data) override;
  void OnChildProcessDisconnected(const content::ChildProcessData& data) override;
  void OnChildProcessCrashed(const content::ChildProcessData& data,
                             const content::ChildProcessTerminationInfo& info) override;
  void OnChildProcessKilled(const content::ChildProcessData& data,
                            const content::ChildProcessTerminationInfo& info) override;

  // The lock's notice of another instance, handed on at once when the application is ready and otherwise
  // from a posted task; false once the application has shut down.
  bool NotifySecondInstance(const base::CommandLine::StringVector& argv, const base::FilePath& working_directory,
                            std::span<const uint8_t> additional_data);
  void OnSecondInstance(const base::CommandLine::StringVector& argv, const base::FilePath& working_directory,
                        const std::vector<uint8_t>& additional_data);

  // Forgets the child and tells scripts how it went.
  void ChildProcessGone(const content::ChildProcessData& data, const content::ChildProcessTerminationInfo& info);

  // The root object's application object; null once the root object has gone.
  browser::BrowserApplication* application() const;

  // Weak: the root object outlives the script engine in the main process, but a test may end it first.
  const base::WeakPtr<browser::BrowserProcessObject> process_object_;
  scoped_refptr<browser::ProxyLookupQueue> proxy_lookups_;
  base::FilePath app_path_;
  ProcessMetricList process_metrics_;
  // Asked for before the engine's GPU data manager is set up; applied when the threads are created.
  bool disable_hardware_acceleration_ = false;
  bool disable_domain_blocking_for_3d_apis_ = false;
  // From the creation of the threads on, the GPU switches go to the GPU data manager at once.
  bool gpu_data_manager_in_use_ = false;
  std::unique_ptr<content::ProcessSingleton> process_singleton_;
  // Set when the lock was taken before the main loop: its watch starts then.
  bool watch_lock_when_ready_ = false;
  // The isolate and context of the wrapper, once the module has made it.
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> wrapper_context_;
  // Icon loads still running are dropped with the App.
  base::CancelableTaskTracker icon_task_tracker_;
  base::WeakPtrFactory<App> weak_factory_{this};
};

}  // namespace api
