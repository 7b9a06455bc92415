/*
 * Implements the script `app` object, one per process, which stands between scripts and the
 * application object. The module initialiser makes it through Get, gives it a wrapper and
 * remembers the wrapper's context; script calls then go either straight to the application object
 * or through App's own methods. In the other direction App observes the application, the render
 * processes, the child processes and the GPU data, and turns their notices into script events. It
 * also keeps a record for each process it hears of, sorted by id. Registrations happen at three
 * stages, construction, before the threads and before the main loop, and the destructor undoes
 * them.
 */
#include "src/browser/app/api/app.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/content/browser/browser_accessibility_state.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/gpu_data_manager.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/process_types.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/function_template.h"
#include "src/binding/module_exports.h"
#include "src/binding/process_exit_status_converter.h"
#include "src/binding/url_converter.h"
#include "src/binding/value_converter.h"
#include "src/browser/app/api/app_path_names.h"
#include "src/browser/app/api/engine_feature_overrides.h"
#include "src/browser/app/api/jump_list_converter.h"
#include "src/browser/app/api/locale_country_code.h"
#include "src/browser/app/api/login_startup_settings_converter.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_client.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/page/api/web_page.h"
#include "src/runtime/packaged_application.h"
#include "src/runtime/path_keys.h"
#include "src/runtime/path_provider.h"
#include "src/runtime/process_metrics.h"
#include "src/runtime/user_data_directory.h"

namespace api {

namespace {

// The one living App, set by its constructor and cleared by its destructor. This pointer owns
// nothing.
App* g_app = nullptr;

// Event names.
constexpr char kBeforeQuitEvent[] = "before-quit";
// Like before-quit, this event can be stopped by a listener; the window-all-closed and quit events
// have no such answer.
constexpr char kWillQuitEvent[] = "will-quit";
constexpr char kWindowAllClosedEvent[] = "window-all-closed";
constexpr char kQuitEvent[] = "quit";
constexpr char kOpenFileEvent[] = "open-file";
constexpr char kOpenUrlEvent[] = "open-url";
constexpr char kActivateEvent[] = "activate";
constexpr char kWillFinishLaunchingEvent[] = "will-finish-launching";
constexpr char kReadyEvent[] = "ready";
constexpr char kAccessibilitySupportChangedEvent[] = "accessibility-support-changed";
constexpr char kGpuInfoUpdateEvent[] = "gpu-info-update";
constexpr char kChildProcessGoneEvent[] = "child-process-gone";

// Keys of the child-process-gone details.
constexpr char kDetailsTypeKey[] = "type";
constexpr char kDetailsReasonKey[] = "reason";
constexpr char kDetailsExitCodeKey[] = "exitCode";
constexpr char kDetailsServiceNameKey[] = "serviceName";
// Present in the details just for a child that has a name.
constexpr char kDetailsNameKey[] = "name";

// Errors.
constexpr char kPathNotAbsoluteError[] = "Path must be absolute";
constexpr char kSetPathFailedError[] = "Failed to set path";
constexpr char kNoApplicationObjectError[] = "The app module needs the main process's application object";
constexpr char kSystemLocaleNotReadyError[] = "app.getSystemLocale() can only be called after app is ready";

// The folder of the user-data directory that logs go to when the application names none.
constexpr char kDefaultLogsFolder[] = "logs";

// A member bound to the application object: the object is taken once, when the template is made.
template <typename Method>
v8::Local<v8::FunctionTemplate> ApplicationMember(v8::Isolate* isolate, browser::BrowserApplication* application,
                                                  Method method) {
  // Unretained adds no ownership and no liveness check, so the application object must outlive
  // each function made from these templates.
  return binding::CreateFunctionTemplate(isolate, base::BindRepeating(method, base::Unretained(application)));
}

// A member bound to the App: the receiver is unwrapped as one.
template <typename Method>
v8::Local<v8::FunctionTemplate> AppMember(v8::Isolate* isolate, Method method) {
  // No object is bound here, so these members look the application up at call time and can still
  // answer when it has gone.
  return binding::CreateMemberFunctionTemplate(isolate, method, "App");
}

}  // namespace

gin::WrapperInfo App::kWrapperInfo;

// static
App* App::Get() {
  if (g_app) return g_app;
  // A module has no other way to the root object than its accessor.
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  // Ends the process when the root object is missing. The module initialiser tests for it first,
  // so a script gets an error instead.
  CHECK(process_object) << "the app module's object needs the main process's root object";
  // The wrapper owns the object once it has one (the module's initialiser makes it), and ends it with the
  // script engine; the next use (in a test's next isolate) makes a new one.
  return new App(process_object);
}

// The root object is kept as a weak pointer, because it may go before the wrapper does. The
// constructor registers with the two observer lists that already exist at this point; the others
// are joined as start-up goes on.
App::App(browser::BrowserProcessObject* process_object) : process_object_(process_object->GetWeakPtr()) {
  DCHECK_ON_MAIN_THREAD();
  g_app = this;
  process_object->application()->AddObserver(this);
  process_object->render_process_observers().AddObserver(this);
  // The main process is neither a render process nor a child process, so no observer notice would
  // record it; its entry is made by hand.
  process_metrics_.emplace_back(
      kMainProcessId, std::make_unique<ProcessMetric>(kBrowserProcessType, base::Process::Current(),
                                                      runtime::ProcessMetrics::CreateCurrentProcessMetrics(), "", ""));
}

App::~App() {
  DCHECK_ON_MAIN_THREAD();
  // When the root object went first, the application can no longer be reached through it, and
  // there is nothing to leave.
  if (process_object_) {
    process_object_->render_process_observers().RemoveObserver(this);
    process_object_->application()->RemoveObserver(this);
  }
  // These two registrations were not made by the constructor but in OnBeforeCreateThreads and
  // OnBeforeMainLoopRun.
  content::GpuDataManager::GetInstance()->RemoveObserver(this);
  content::BrowserChildProcessObserver::Remove(this);
  // The records go last first.
  while (!process_metrics_.empty()) process_metrics_.pop_back();
  wrapper_context_.Reset();
  // Cleared last, so that the next Get makes a fresh object instead of returning this one.
  g_app = nullptr;
}

// Null once the root object is gone. Callers that can run late, such as OnQuit, must test the
// result.
browser::BrowserApplication* App::application() const {
  return process_object_ ? process_object_->application() : nullptr;
}

namespace {

// Undefined when the default user-data folder can be used (or --user-data-dir names one), else the message.
void CheckDefaultUserDataDirectory(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A folder named on the command line was decided on before any script ran.
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(runtime::kUserDataDirSwitch)) return;
  std::optional<std::string> problem;
  {
    // The check may go to the disk, which the main thread does not normally permit; the block ends
    // the permission as soon as the answer is there.
    base::ScopedAllowBlocking allow_blocking;
    problem = runtime::DefaultUserDataDirectoryProblem();
  }
  // Without a problem the return value is left unset, which scripts see as undefined. A problem
  // text of `no access` would come back as `kestrane: no access`.
  if (problem) info.GetReturnValue().Set(gin::StringToV8(info.GetIsolate(), "kestrane: " + *problem));
}

}  // namespace

// Makes or finds the App, remembers the context its events are emitted in, and exports the wrapper
// together with the user-data check. The App may exist before its wrapper does; until this has
// run, EmitValueEvent and ChildProcessGone emit nothing.
void InitializeAppModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/, v8::Local<v8::Context> context,
                         void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // The main parts make the root object, with the application object, before any script runs; a script
  // environment without them (a test's) cannot load the module.
  if (!browser::BrowserProcessObject::Get()) {
    binding::ErrorRaiser(isolate).ThrowError(kNoApplicationObjectError);
    return;
  }
  App* app = App::Get();
  v8::Local<v8::Object> wrapper;
  CHECK(app->GetWrapper(isolate).ToLocal(&wrapper)) << "the app object has no wrapper";
  // Done on the first load alone. A later load exports the same wrapper and keeps the first
  // context.
  if (app->wrapper_context_.IsEmpty()) {
    app->isolate_ = isolate;
    // The wrapper's own creation context is stored, not the one passed in, so events are emitted
    // in the context the wrapper belongs to.
    app->wrapper_context_.Reset(isolate, wrapper->GetCreationContextChecked());
  }
  binding::ModuleExports(exports, context).Set(kAppExportName, wrapper.As<v8::Value>());
  binding::ModuleExports(exports, context)
      .Set(kCheckUserDataExportName,
           v8::Function::New(context, &CheckDefaultUserDataDirectory).ToLocalChecked().As<v8::Value>());
}

// Emits an event whose argument is already a script value.
void App::EmitValueEvent(std::string_view name, v8::Local<v8::Value> value) {
  // No script has loaded the module yet, so nobody can be listening; the isolate is not set before
  // then either.
  if (wrapper_context_.IsEmpty()) return;
  // Notices come from native code, where no handle scope or entered context can be taken for
  // granted.
  v8::HandleScope handle_scope(isolate_);
  v8::Context::Scope context_scope(wrapper_context_.Get(isolate_));
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return;
  binding::EmitEvent(isolate_, wrapper, name, value);
}

// Builds the members scripts see. Those that just pass on to the application object are bound to
// it directly; those that need App's own state, extra argument handling or an answer without the
// application go through App. Properties get a getter and a setter, and an empty setter template
// stands for a property without one.
gin::ObjectTemplateBuilder App::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // Made while the root object lives: the module's initialiser made sure of it.
  browser::BrowserApplication* application = this->application();
  // The raw pointer is bound into many templates below, so a null one must stop here and not at
  // some later script call.
  CHECK(application) << "the app module needs the application object";
  using browser::BrowserApplication;
  // In the order of the module's member table.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
      .SetMethod("quit", ApplicationMember(isolate, application, &BrowserApplication::Quit))
      .SetMethod("exit", ApplicationMember(isolate, application,
                                           static_cast<void (BrowserApplication::*)(binding::CallArguments*)>(
                                               &BrowserApplication::Exit)))
      .SetMethod("focus", ApplicationMember(isolate, application, &BrowserApplication::FocusFirstWindow))
      .SetMethod("getVersion", ApplicationMember(isolate, application, &BrowserApplication::GetVersion))
      .SetMethod("setVersion", ApplicationMember(isolate, application, &BrowserApplication::SetVersion))
      .SetMethod("getName", ApplicationMember(isolate, application, &BrowserApplication::GetName))
      .SetMethod("setName", ApplicationMember(isolate, application, &BrowserApplication::SetName))
      .SetMethod("isReady", ApplicationMember(isolate, application, &BrowserApplication::IsReady))
      .SetMethod("whenReady", ApplicationMember(isolate, application, &BrowserApplication::WhenReady))
      .SetMethod("addRecentDocument", ApplicationMember(isolate, application, &BrowserApplication::AddRecentDocument))
      .SetMethod("clearRecentDocuments",
                 ApplicationMember(isolate, application, &BrowserApplication::ClearRecentDocuments))
      .SetMethod("setAppUserModelId", ApplicationMember(isolate, application, &BrowserApplication::SetAppUserModelId))
      .SetMethod("isDefaultProtocolClient",
                 ApplicationMember(isolate, application, &BrowserApplication::IsDefaultProtocolClient))
      .SetMethod("setAsDefaultProtocolClient",
                 ApplicationMember(isolate, application, &BrowserApplication::SetAsDefaultProtocolClient))
      .SetMethod("removeAsDefaultProtocolClient",
                 ApplicationMember(isolate, application, &BrowserApplication::RemoveAsDefaultProtocolClient))
      .SetMethod("getApplicationInfoForProtocol", AppMember(isolate, &App::GetApplicationInfoForProtocol))
      .SetMethod("getApplicationNameForProtocol", AppMember(isolate, &App::GetApplicationNameForProtocol))
      .SetMethod("setBadgeCount", AppMember(isolate, &App::SetBadgeCount))
      .SetMethod("getBadgeCount", ApplicationMember(isolate, application, &BrowserApplication::GetBadgeCount))
      .SetMethod("getLoginItemSettings", AppMember(isolate, &App::GetLoginItemSettings))
      .SetMethod("setLoginItemSettings",
                 ApplicationMember(isolate, application, &BrowserApplication::SetLoginItemSettings))
      .SetMethod("isEmojiPanelSupported",
                 ApplicationMember(isolate, application, &BrowserApplication::IsEmojiPanelSupported))
      .SetMethod("setAboutPanelOptions",
                 ApplicationMember(isolate, application, &BrowserApplication::SetAboutPanelOptions))
      .SetMethod("showAboutPanel", ApplicationMember(isolate, application, &BrowserApplication::ShowAboutPanel))
      .SetMethod("showEmojiPanel", ApplicationMember(isolate, application, &BrowserApplication::ShowEmojiPanel))
      .SetMethod("setUserTasks", ApplicationMember(isolate, application, &BrowserApplication::SetUserTasks))
      .SetMethod("getJumpListSettings", AppMember(isolate, &App::GetJumpListSettings))
      .SetMethod("setJumpList", AppMember(isolate, &App::SetJumpList))
      .SetProperty("isPackaged", AppMember(isolate, &App::IsPackaged), v8::Local<v8::FunctionTemplate>())
      .SetMethod("setAppPath", AppMember(isolate, &App::SetAppPath))
      .SetMethod("getAppPath", AppMember(isolate, &App::GetAppPath))
      .SetMethod("setPath", AppMember(isolate, &App::SetPath))
      .SetMethod("getPath", AppMember(isolate, &App::GetPath))
      .SetMethod("setAppLogsPath", AppMember(isolate, &App::SetAppLogsPath))
      .SetMethod("setActivityType", AppMember(isolate, &App::SetActivityType))
      .SetMethod("getLocale", AppMember(isolate, &App::GetLocale))
      .SetMethod("getEngineFeatureOverrides",
                 binding::CreateMemberFunctionTemplate(isolate, &GetEngineFeatureOverrides, nullptr))
      .SetMethod("getSystemLocale", AppMember(isolate, &App::GetSystemLocale))
      .SetMethod("getLocaleCountryCode", AppMember(isolate, &App::GetLocaleCountryCode))
      .SetMethod("hasSingleInstanceLock", AppMember(isolate, &App::HasSingleInstanceLock))
      .SetMethod("requestSingleInstanceLock", AppMember(isolate, &App::RequestSingleInstanceLock))
      .SetMethod("releaseSingleInstanceLock", AppMember(isolate, &App::ReleaseSingleInstanceLock))
      .SetMethod("relaunch", AppMember(isolate, &App::Relaunch))
      .SetMethod("isAccessibilitySupportEnabled", AppMember(isolate, &App::IsAccessibilitySupportEnabled))
      .SetMethod("setAccessibilitySupportEnabled", AppMember(isolate, &App::SetAccessibilitySupportEnabled))
      .SetMethod("disableHardwareAcceleration", AppMember(isolate, &App::DisableHardwareAcceleration))
      .SetMethod("disableDomainBlockingFor3DAPIs", AppMember(isolate, &App::DisableDomainBlockingFor3DApis))
      .SetMethod("getFileIcon", AppMember(isolate, &App::GetFileIcon))
      .SetMethod("getAppMetrics", AppMember(isolate, &App::GetAppMetrics))
      .SetMethod("getGPUFeatureStatus", AppMember(isolate, &App::GetGpuFeatureStatus))
      .SetMethod("getGPUInfo", AppMember(isolate, &App::GetGpuInfo))
      .SetProperty("runningWithElevatedRights", AppMember(isolate, &App::IsRunningElevated),
                   v8::Local<v8::FunctionTemplate>())
      .SetProperty("userAgentFallback", AppMember(isolate, &App::GetUserAgentFallback),
                   AppMember(isolate, &App::SetUserAgentFallback))
      .SetMethod("configureHostResolver",
                 binding::CreateMemberFunctionTemplate(isolate, &App::ConfigureHostResolver, nullptr))
      .SetMethod("enableSandbox", AppMember(isolate, &App::EnableSandbox))
      .SetMethod("setProxy", AppMember(isolate, &App::SetProxy))
      .SetMethod("resolveProxy", AppMember(isolate, &App::ResolveProxy));
}

// Copies the path as it is now. A path set afterwards reaches just the command lines that are
// built later.
void App::AddRendererSwitches(base::CommandLine* command_line) {
  command_line->AppendSwitchPath(browser::kAppPathSwitch, app_path_);
}

void App::OnRenderProcessReady(content::RenderProcessHost* host) {
  // Render processes carry neither a service name nor a name, so both stay empty in the record.
  RecordChildProcess(kRendererProcessType, host->GetID(), host->GetProcess(), "", "");
}

void App::OnRenderProcessExited(content::RenderProcessHost* host,
                                const content::ChildProcessTerminationInfo& /*info*/) {
  // Drops the record and emits nothing here; the child-process-gone event comes from the child
  // process notices.
  RemoveChildProcess(host->GetID());
}

// Passes a frame's request for a new window to the page object of the contents that the frame
// belongs to.
void App::OnOpenWindowRequest(content::RenderFrameHost* opener, const content::OpenWindowRequest& request) {
  WebPage* page = WebPage::FromEngineContents(content::WebContents::FromRenderFrameHost(opener));
  // Contents without a page object have nobody to ask, so the request ends here.
  if (!page) return;
  page->EmitNewWindowRequest(request.target_url.spec(), request.frame_name, request.disposition, request.raw_features,
                             request.referrer, request.body);
}

// Adds or replaces the record of one process and keeps the list sorted by id, which both binary
// searches depend on. Metrics are set up from the process id, so the process must already be
// running.
void App::RecordChildProcess(int32_t type, int id, const base::Process& process, const std::string& service_name,
                             const std::string& name) {
  auto record = std::make_unique<ProcessMetric>(
      type, process, runtime::ProcessMetrics::CreateProcessMetrics(process.Pid()), service_name, name);
  // Finds the first entry whose id is not below the new one. With ids 1, 4 and 9, id 6 stops at 9
  // and is inserted before it, giving 1, 4, 6, 9; id 4 stops at its own entry, which is replaced.
  auto found = std::lower_bound(process_metrics_.begin(), process_metrics_.end(), id,
                                [](const auto& entry, int key) { return entry.first < key; });
  if (found != process_metrics_.end() && found->first == id) {
    found->second = std::move(record);
  } else {
    process_metrics_.emplace(found, id, std::move(record));
  }
}

void App::RemoveChildProcess(int id) {
  auto found = std::lower_bound(process_metrics_.begin(), process_metrics_.end(), id,
                                [](const auto& entry, int key) { return entry.first < key; });
  // An id that is not in the list is ignored, so a child that is reported both as crashed and as
  // disconnected does no harm. The search can stop at a larger id, hence the second test.
  if (found != process_metrics_.end() && found->first == id) process_metrics_.erase(found);
}

v8::Local<v8::Value> App::GetLoginItemSettings(binding::CallArguments* args) {
  api::LoginStartupSettings options;
  // The result is not looked at: a missing or unsuitable argument is no error, and the call goes
  // on with the options as they stand.
  args->GetNext(&options);
  browser::BrowserApplication* application = this->application();
  if (!application) return v8::Undefined(args->isolate());
  return application->GetLoginItemSettings(args->isolate(), options);
}

// Keeps three cases apart: no argument or undefined passes on an empty count, a number passes on
// that number, zero included, and a value that does not convert throws.
bool App::SetBadgeCount(binding::CallArguments* args) {
  std::optional<int> count;
  // Peeking leaves the argument in place for GetNext to convert.
  if (args->Length() > 0 && !args->PeekNext()->IsUndefined()) {
    int32_t value = 0;
    if (!args->GetNext(&value)) {
      args->ThrowError();
      return false;
    }
    count = value;
  }
  browser::BrowserApplication* application = this->application();
  // False also when there is no application left to show the count.
  return application && application->SetBadgeCount(count);
}

bool App::IsPackaged() { return runtime::IsPackagedApplication(); }

// Turns the script's name into a path key and asks the path service. An unknown name, which gives
// a negative key, and a known one whose path cannot be found end in the same error, for example
// `Failed to get 'nowhere' path`.
base::FilePath App::GetPath(binding::ErrorRaiser errors, const std::string& name) {
  int key = AppPathKeyForName(name);
  base::FilePath path;
  if (key >= 0 && base::PathService::Get(key, &path)) return path;
  errors.ThrowError("Failed to get '" + name + "' path");
  // The script sees the pending error, not this empty path, which is here because the method must
  // return something.
  return base::FilePath();
}

void App::SetPath(binding::ErrorRaiser errors, const std::string& name, const base::FilePath& path) {
  // Tested before the name is, so a relative path under an unknown name is reported as a path
  // error.
  if (!path.IsAbsolute()) return errors.ThrowError(kPathNotAbsoluteError);
  int key = AppPathKeyForName(name);
  // The path has just been found absolute, and the service is told not to create the folder, so
  // making it is left to the application.
  if (key < 0 || !base::PathService::OverrideAndCreateIfNeeded(key, path, /*is_absolute=*/true, /*create=*/false)) {
    errors.ThrowError(kSetPathFailedError);
  }
}

// Sets the folder for logs, either to the path given or to a default inside the user-data
// directory.
void App::SetAppLogsPath(binding::ErrorRaiser errors, binding::CallArguments* args) {
  // An argument that is no path counts as none.
  base::FilePath path;
  // A relative path does count as an argument and throws; it does not fall back to the default.
  if (args->GetNext(&path)) {
    if (!path.IsAbsolute()) return errors.ThrowError(kPathNotAbsoluteError);
    // Overriding a path may go to the disk, so blocking is allowed for the rest of this block.
    base::ScopedAllowBlocking allow_blocking;
    base::PathService::Override(runtime::DIR_APP_LOGS, path);
    return;
  }
  base::FilePath user_data;
  // Without a user-data directory there is no base for the default; the logs path stays as it was
  // and no error is thrown.
  if (!base::PathService::Get(runtime::DIR_USER_DATA, &user_data)) return;
  base::ScopedAllowBlocking allow_blocking;
  // A user-data directory of `/data/sample` gives `/data/sample/logs`.
  base::PathService::Override(runtime::DIR_APP_LOGS, user_data.Append(kDefaultLogsFolder));
}

void App::SetActivityType(const std::string& /*type*/) {
  // The desktop has no activity types to report on this platform.
}

// An empty string, not an error, once the root object is gone.
std::string App::GetLocale() { return process_object_ ? process_object_->GetApplicationLocale() : std::string(); }

std::string App::GetSystemLocale(binding::ErrorRaiser errors) {
  browser::BrowserApplication* application = this->application();
  // Application and root object come from the same weak pointer, so passing this test also means
  // that the root object can be used below.
  if (!application || !application->IsReady()) {
    errors.ThrowError(kSystemLocaleNotReadyError);
    return std::string();
  }
  return process_object_->GetSystemLocale();
}

// The qualifier matters: without it the name would find this member first, and the call would
// recurse.
std::string App::GetLocaleCountryCode() { return api::GetLocaleCountryCode(); }

bool App::IsRunningElevated() { return base::IsCurrentProcessElevated(); }

void App::OnBeforeQuit(bool* prevent_default) {
  // Emit answers true when a listener prevented the default. The flag is raised but never lowered
  // here, so an objection already noted by another observer stands.
  if (Emit(kBeforeQuitEvent)) *prevent_default = true;
}

void App::OnWillQuit(bool* prevent_default) {
  // The same rule as for before-quit: a listener can stop the quit, and an earlier objection is
  // kept.
  if (Emit(kWillQuitEvent)) *prevent_default = true;
}

void App::OnAllWindowsClosed() { Emit(kWindowAllClosedEvent); }

// The single-instance lock is given up before the event goes out, so quit listeners already run
// without it. The exit code reported is 0 when the application object is gone.
void App::OnQuit() {
  ReleaseSingleInstanceLock();
  browser::BrowserApplication* application = this->application();
  Emit(kQuitEvent, application ? application->GetExitCode() : 0);
}

void App::OnPreventableTextNotification(bool* prevent_default, const std::string& text) {
  // A listener that prevents the default tells the sender of the notice, through the flag, that
  // the file was dealt with.
  if (Emit(kOpenFileEvent, text)) *prevent_default = true;
}

// Unlike open-file, this event has no flag to hand back, so the listeners' answer is dropped.
void App::OnTextNotification(const std::string& text) { Emit(kOpenUrlEvent, text); }

void App::OnFlagNotification(bool flag) { Emit(kActivateEvent, flag); }

void App::OnWillFinishLaunching() { Emit(kWillFinishLaunchingEvent); }

// The launch details are moved into the event's value, so the ready event carries them as its
// argument.
void App::OnFinishedLaunching(base::Value::Dict launch_info) { Emit(kReadyEvent, base::Value(std::move(launch_info))); }

void App::OnAccessibilitySupportChanged() {
  // The state is read at the time of the event, so listeners get the value after the change.
  Emit(kAccessibilitySupportChangedEvent, content::BrowserAccessibilityState::GetInstance()->IsAccessibleBrowser());
}

// Late start-up work: joins the child process notices and begins the watch on the single-instance
// lock if it was put off until now.
void App::OnBeforeMainLoopRun() {
  content::BrowserChildProcessObserver::Add(this);
  // The lock may have been released since the watch was put off, so both the wish and the lock
  // itself are tested.
  if (watch_lock_when_ready_ && process_singleton_) process_singleton_->StartWatching();
  // Cleared in either case, so the postponed start happens at most once.
  watch_lock_when_ready_ = false;
}

// Applies the graphics choices that were stored as flags, because the GPU data manager is first
// taken into use here.
void App::OnBeforeCreateThreads() {
  content::GpuDataManager* gpu = content::GpuDataManager::GetInstance();
  gpu->AddObserver(this);
  // Marks the manager as in use from this point; the stored flags are read once, just below, so
  // raising them later has no effect through this method.
  gpu_data_manager_in_use_ = true;
  if (disable_hardware_acceleration_) gpu->DisableHardwareAcceleration();
  if (disable_domain_blocking_for_3d_apis_) gpu->DisableDomainBlockingFor3DAPIs();
}

void App::OnGpuInfoUpdate() { Emit(kGpuInfoUpdateEvent); }

void App::OnChildProcessLaunchedAndConnected(const content::ChildProcessData& data) {
  // The metrics name becomes the record's service name. The display name arrives as UTF-16 and is
  // kept as UTF-8.
  RecordChildProcess(data.process_type, data.id, data.process, data.metrics_name, base::UTF16ToUTF8(data.name));
}

void App::OnChildProcessDisconnected(const content::ChildProcessData& data) { RemoveChildProcess(data.id); }

void App::OnChildProcessCrashed(const content::ChildProcessData& data,
                                const content::ChildProcessTerminationInfo& info) {
  // Crashed and killed children share one path and one event; listeners tell them apart by the
  // reason in the details.
  ChildProcessGone(data, info);
}

void App::OnChildProcessKilled(const content::ChildProcessData& data,
                               const content::ChildProcessTerminationInfo& info) {
  ChildProcessGone(data, info);
}

// Reports the end of a child process to scripts, with its type, reason, exit code and names.
void App::ChildProcessGone(const content::ChildProcessData& data, const content::ChildProcessTerminationInfo& info) {
  // Removed first, so that listeners run with the record already gone, and so that it goes even
  // when no script has loaded the module.
  RemoveChildProcess(data.id);
  // Past this point the isolate and the context are needed to build the details, and both are set
  // by the module initialiser.
  if (wrapper_context_.IsEmpty()) return;
  v8::HandleScope handle_scope(isolate_);
  v8::Context::Scope context_scope(wrapper_context_.Get(isolate_));
  binding::Dictionary details = binding::Dictionary::CreateEmpty(isolate_);
  details.Set(kDetailsTypeKey, content::GetProcessTypeNameInEnglish(data.process_type));
  details.Set(kDetailsReasonKey, info.status);
  details.Set(kDetailsExitCodeKey, info.exit_code);
  details.Set(kDetailsServiceNameKey, data.metrics_name);
  // An unnamed child gets no `name` key at all, so scripts read undefined; the service name is set
  // even when it is empty.
  if (!data.name.empty()) details.Set(kDetailsNameKey, data.name);
  Emit(kChildProcessGoneEvent, details);
}

}  // namespace api
