/*
 * Answers the engine's questions in the main process: it completes child command lines, fills in
 * page settings, offers services to frames and workers, and relays renderer events to observers.
 * NoteFrameProcess records which page a process was chosen for, AddChildProcessSwitches reads that
 * back when the child is launched, and OnProcessHostDestroyed drops the record. For a renderer to
 * get its page's switches from that record, the notice must therefore come before the launch. The
 * observers are reached through a weak pointer that MakeMainParts sets, so the code tests it
 * before use and carries on without observers when it is null.
 */
#include "src/browser/browser_client.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "build_fuses.h"
#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/page_request_observer.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/content_switches.h"
#include "engine/content/common/renderer_preferences.h"
#include "engine/content/common/scheme_registry.h"
#include "engine/content/common/web_preferences.h"
#include "engine/crash/annotation.h"
#include "engine/ui/native_theme/native_theme.h"
#include "engine/win/shell_records.h"
#include "src/archive/archive_url_loader_factory.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/main_parts.h"
#include "src/browser/net/login_prompt.h"
#include "src/browser/net/network_hints_handler.h"
#include "src/browser/page/autofill_driver.h"
#include "src/browser/page/default_font_families.h"
#include "src/browser/page/frame_ipc_handler.h"
#include "src/browser/page/frame_utility_handler.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/render_process_observer.h"
#include "src/browser/session/frame_cookie_jar_host.h"
#include "src/browser/system/badge_manager.h"
#include "src/runtime/application_identity.h"
#include "src/runtime/default_user_agent.h"
#include "src/runtime/page_switches.h"
#include "src/runtime/path_keys.h"
#include "src/runtime/path_provider.h"
#include "src/runtime/process_type_switch.h"
#include "src/runtime/scheme_privilege_switches.h"

namespace browser {
namespace {

// Owns nothing: the constructor sets it and the destructor clears it, so two clients must not be
// alive at once.
BrowserClient* g_browser_client = nullptr;

// The application locale as the UI thread and the I/O thread see it. Each is touched only on its thread, and
// the I/O thread's before that thread runs.
std::string& UiThreadLocale() {
  // Built on first use and never destroyed, so a read late in shutdown still finds a live string.
  static base::NoDestructor<std::string> locale;
  return *locale;
}
std::string& IoThreadLocale() {
  static base::NoDestructor<std::string> locale;
  return *locale;
}

using ChildProgramCrashKey = crash::StringAnnotation<256>;

ChildProgramCrashKey& ExpectedChildProgramKey() {
  // Static storage keeps the key alive past the check, so its text is still there when a failed
  // CHECK ends the process.
  static base::NoDestructor<ChildProgramCrashKey> key(kExpectedChildProgramCrashKey);
  return *key;
}

ChildProgramCrashKey& ActualChildProgramKey() {
  static base::NoDestructor<ChildProgramCrashKey> key(kActualChildProgramCrashKey);
  return *key;
}

// The canonical form of `path`, or `path` itself when it does not exist (so that two missing programs are
// still told apart).
base::FilePath CanonicalOrSelf(const base::FilePath& path) {
  base::FilePath absolute = base::MakeAbsoluteFilePath(path);
  return absolute.empty() ? path : absolute;
}

// The engine's list that the child needs beyond its own default schemes.
std::vector<std::string> ServiceWorkerSchemes() {
  content::SchemeRegistry* registry = content::SchemeRegistry::Get();
  // Without a registry the list is empty, and AddChildProcessSwitches then leaves the scheme
  // switch out.
  if (!registry) return {};
  return registry->schemes().service_worker_schemes;
}

}  // namespace

// The count of 9 is repeated in the class declaration and must change with the list: with fewer
// entries than the count, the rest of the array would be null pointers handed to CopySwitchesFrom.
const char* const BrowserClient::kCopiedSwitches[9] = {
    runtime::kTrustworthySchemesSwitch, runtime::kCspExemptSchemesSwitch, runtime::kCorsSchemesSwitch,
    runtime::kFetchSchemesSwitch,       runtime::kWorkerSchemesSwitch,    runtime::kStandardSchemesSwitch,
    runtime::kStreamingSchemesSwitch,   runtime::kCodeCacheSchemesSwitch, content::kEnableSandboxSwitch,
};

BrowserClient::BrowserClient() {
  g_browser_client = this;
  // A page's challenge goes to the page object's `authenticate` (process id 0).
  content::PageRequestObserver::SetLoginDelegateFactory(base::BindRepeating(
      [](const net::AuthChallengeInfo& info, content::WebContents* web_contents, bool is_main_frame,
         const net::Url& url, scoped_refptr<net::HttpResponseHeaders> headers, bool first_auth_attempt,
         content::LoginAuthRequiredCallback callback) -> std::unique_ptr<content::LoginDelegate> {
        return std::make_unique<LoginPrompt>(info, web_contents, is_main_frame, /*process_id=*/0, url,
                                             std::move(headers), first_auth_attempt, std::move(callback));
      }));
}

std::unique_ptr<content::BrowserMainParts> BrowserClient::MakeMainParts(const content::ContentMainParams&) {
  auto main_parts = std::make_unique<MainParts>();
  // The weak pointer is taken while main_parts is still held here, before the return gives it to
  // the engine. It turns null by itself once the root object is gone.
  SetBrowserProcessObject(main_parts->browser_process_object()->GetWeakPtr());
  return main_parts;
}

void BrowserClient::SetBrowserProcessObject(base::WeakPtr<BrowserProcessObject> process_object) {
  process_object_ = std::move(process_object);
}

BrowserClient::~BrowserClient() {
  // The factory is set on the observer class, not on this object, so it would outlive the client
  // if it were not reset here.
  content::PageRequestObserver::SetLoginDelegateFactory({});
  g_browser_client = nullptr;
}

BrowserClient* BrowserClient::Get() { return g_browser_client; }

void BrowserClient::CheckChildProgram(const base::CommandLine& command_line) {
  // Resolving the two paths below reads the file system, which this thread must otherwise not wait
  // for.
  base::ScopedAllowBlocking allow_blocking;
  const base::FilePath program = CanonicalOrSelf(command_line.GetProgram());
  base::FilePath child_executable;
  CHECK(base::PathService::Get(base::FILE_CHILD_PROCESS_EXE, &child_executable))
      << "the child-process executable is unknown";
  // Both sides resolved alike: the engine launches the key's path as it stands, which may hold links.
  child_executable = CanonicalOrSelf(child_executable);

  // Both keys are set before the CHECK, since nothing after a failed CHECK runs and the crash
  // report needs them.
  ExpectedChildProgramKey().Set(child_executable.AsUTF8Unsafe());
  ActualChildProgramKey().Set(program.AsUTF8Unsafe());
  CHECK(program == child_executable) << "a child process would run " << program.value()
                                     << " instead of the child-process executable " << child_executable.value();
  // The check has passed, so the paths are taken out again: a later crash with another cause must
  // not carry them.
  ExpectedChildProgramKey().Clear();
  ActualChildProgramKey().Clear();
}

// Works from the widest group of child types to the narrowest, with a return after each group: a
// switch added below a return reaches just the types that got past it. The program is checked
// first, so a wrong executable stops the process before a switch is added.
void BrowserClient::AddChildProcessSwitches(base::CommandLine* command_line, int child_process_id) {
  CheckChildProgram(*command_line);

  const std::string process_type = command_line->GetSwitchValueASCII(runtime::kProcessTypeSwitch);
  const bool is_renderer = process_type == runtime::kRendererProcessType;
  const bool is_utility = process_type == runtime::kUtilityProcessType;

  // The zygote only forks renderers, which get the directory themselves.
  if (process_type != runtime::kZygoteProcessType) {
    base::FilePath user_data_dir;
    // An unknown directory is no error here: the child is launched without the switch.
    if (base::PathService::Get(runtime::DIR_USER_DATA, &user_data_dir)) {
      command_line->AppendSwitchPath(runtime::kUserDataDirSwitch, user_data_dir);
    }
  }

  if (!is_renderer && !is_utility) return;

  command_line->CopySwitchesFrom(*base::CommandLine::ForCurrentProcess(), kCopiedSwitches);
  // Utility processes pass without a lookup; for a renderer the id must still lead to a host.
  if (is_utility || content::RenderProcessHost::FromID(child_process_id)) {
    const std::vector<std::string> schemes = ServiceWorkerSchemes();
    if (!schemes.empty()) {
      // The separator is a single char with no terminating null, so the view over it is given its
      // length of 1. Schemes a and b are joined into one value, with the separator between them
      // and none at the end.
      command_line->AppendSwitchASCII(content::kServiceWorkerSchemesSwitch,
                                      base::JoinString(schemes, std::string_view(&content::kSchemeListSeparator, 1)));
    }
  }

  if (!is_renderer) return;

  if (const std::u16string identity = win::GetCurrentProcessAppUserModelId(); !identity.empty()) {
    command_line->AppendSwitchASCII(runtime::kAppUserModelIdSwitch, base::UTF16ToUTF8(identity));
  }
  if (process_object_) {
    // The observers write to the same command line the engine launches with, ahead of the page's
    // own switches below.
    for (RenderProcessObserver& observer : process_object_->render_process_observers()) {
      observer.AddRendererSwitches(command_line);
    }
  }
  // Presence alone counts, so a variable set to 0 still turns the switch on.
  if (base::Environment::Create()->HasVar(kProfileInitScriptsVariable)) {
    command_line->AppendSwitch(kProfileInitScriptsSwitch);
  }
  // The page's own switches: those of the page the process was chosen for, else of the oldest page whose
  // main frame it runs.
  content::WebContents* page = GetPageForProcess(child_process_id);
  // Taken when the process has no notice, and also when its last notice came with a null page.
  if (!page) page = browser::PagePreferences::GetWebContentsForProcess(child_process_id);
  if (browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(page)) {
    // A process without a notice is not in the sub-frame list, so it is treated as running a main
    // frame.
    preferences->AppendCommandLineSwitches(command_line, IsSubFrameProcess(child_process_id));
  }
}

void BrowserClient::StoreApplicationLocale(const std::string& locale) {
  DCHECK_ON_MAIN_THREAD();
  // Stays false in two cases, when the I/O thread is not set up and when its task runner is
  // missing or refuses the task. The string is then written directly below, as no task will do it.
  bool posted = false;
  if (content::BrowserThread::IsThreadInitialized(content::BrowserThread::IO)) {
    scoped_refptr<base::SingleThreadTaskRunner> io =
        content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::IO);
    // The task gets its own copy of the text, so it does not depend on the caller's string. Until
    // it has run, the I/O thread still reads the previous locale.
    posted = io && io->PostTask(base::BindOnce([](std::string copy) { IoThreadLocale() = std::move(copy); }, locale));
  }
  if (!posted) IoThreadLocale() = locale;
  UiThreadLocale() = locale;
}

std::string BrowserClient::LocaleForCurrentThread() {
  // Whatever is not the I/O thread falls through to the UI thread's string, which has no lock, so
  // calls belong on one of these two threads.
  if (content::BrowserThread::CurrentlyOn(content::BrowserThread::IO)) return IoThreadLocale();
  return UiThreadLocale();
}

std::string BrowserClient::GetUserAgent() const {
  if (!user_agent_override_.empty()) return user_agent_override_;
  // Built anew on each call and not stored, so it follows the application name and version as they
  // are at that moment.
  return runtime::BuildDefaultUserAgent(runtime::GetApplicationName(), runtime::GetApplicationVersion());
}

std::string_view BrowserClient::ProductToken() { return kProductToken; }

// Goes from general to specific: fixed values, then the system theme, then default fonts, and the
// page's own preferences last. A value set after that last step would override what the page asked
// for.
void BrowserClient::OverridePagePreferences(content::WebContents* page, content::WebPreferences* prefs) {
  prefs->javascript_can_access_clipboard = true;
  prefs->custom_scheme_file_access_blocked = true;
  prefs->dom_paste_enabled = true;
  prefs->allow_scripts_to_close_windows = false;
  prefs->hyperlink_auditing_enabled = true;
  prefs->record_whole_document = false;
  prefs->local_storage_enabled = true;
  prefs->databases_enabled = true;
  // Both file-access settings follow the one build fuse, so pages from file URLs gain or lose the
  // two together.
  prefs->allow_universal_access_from_file_urls = fuses::kFileSchemePrivileges;
  prefs->allow_file_access_from_file_urls = fuses::kFileSchemePrivileges;
  prefs->webgl_errors_to_console_enabled = true;
  prefs->accelerated_2d_canvas_enabled = true;
  prefs->shrinks_standalone_images_to_fit = false;
  // Minimum and maximum are the same 1.0, which leaves the page scale no range to move in by
  // default.
  prefs->default_minimum_page_scale_factor = 1.0f;
  prefs->default_maximum_page_scale_factor = 1.0f;

  // Null for a null page; the page's own preferences at the end are then skipped as well, because
  // they need both objects.
  content::RendererPreferences* renderer_prefs = page ? page->GetMutableRendererPrefs() : nullptr;
  if (renderer_prefs) renderer_prefs->can_accept_load_drops = false;

  // The same theme the native-theme module reads.
  const ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
  prefs->in_forced_colors = theme->InForcedColorsMode();
  // The setting is a plain number here: 0 when the theme asks for dark colours, 1 otherwise.
  prefs->preferred_color_scheme = theme->ShouldUseDarkColors() ? 0 : 1;

  browser::PagePreferences* page_preferences = browser::PagePreferences::FromWebContents(page);
  // Has to run before OverrideWebkitPrefs, or the default families could replace those the page's
  // preferences write.
  browser::ApplyDefaultFontFamilies(prefs);
  if (page_preferences && renderer_prefs) page_preferences->OverrideWebkitPrefs(prefs, renderer_prefs);
}

bool BrowserClient::CanCreateWindow(content::RenderFrameHost* opener, const content::OpenWindowRequest& request) {
  browser::PagePreferences* preferences =
      browser::PagePreferences::FromWebContents(content::WebContents::FromRenderFrameHost(opener));
  // A page without preferences is not blocked. A blocked request returns here, before the
  // observers are told of it.
  if (preferences && preferences->disable_popups()) return false;
  if (process_object_) {
    for (RenderProcessObserver& observer : process_object_->render_process_observers()) {
      // Observers are told but not asked: nothing they do in this call changes the answer, which
      // is true from here on.
      observer.OnOpenWindowRequest(opener, request);
    }
  }
  return true;
}

void BrowserClient::RegisterFrameAssociatedBinders(content::RenderFrameHost& frame,
                                                   content::AssociatedInterfaceRegistry& registry) {
  // Page services for every frame; the handler finds the frame again for each request.
  registry.AddInterface<page_ipc::FrameUtilityApi>(base::BindRepeating(
      [](content::GlobalRenderFrameHostId id, ipc::PendingReceiver<page_ipc::FrameUtilityApi> receiver) {
        browser::FrameUtilityHandler::Create(id, std::move(receiver));
      },
      frame.GetGlobalId()));
  registry.AddInterface<page_ipc::SpellCheckHost>(base::BindRepeating(
      [](base::WeakPtr<BrowserProcessObject> process_object, ipc::PendingReceiver<page_ipc::SpellCheckHost> receiver) {
        // The weak pointer was copied when the frame was registered, so a later
        // SetBrowserProcessObject does not change it. If the object is gone, the receiver is
        // destroyed unbound, which closes the connection.
        if (process_object) process_object->BindSpellCheckHost(std::move(receiver));
      },
      process_object_));
  registry.AddInterface<page_ipc::CookieJarHost>(
      base::BindRepeating(&browser::FrameCookieJarHost::Create, frame.GetGlobalId()));
  registry.AddInterface<page_ipc::FormSuggestionDriver>(base::BindRepeating(
      [](content::GlobalRenderFrameHostId id, ipc::PendingReceiver<page_ipc::FormSuggestionDriver> receiver) {
        browser::AutofillDriverFactory::BindDriver(id, std::move(receiver));
      },
      frame.GetGlobalId()));
  // Main frames skip this test. A sub-frame needs preferences that switch the script runtime on,
  // and one whose page has no preferences is refused. Because of the return, an interface meant
  // for every frame must be registered above this point.
  if (frame.GetParent()) {
    browser::PagePreferences* preferences =
        browser::PagePreferences::FromWebContents(content::WebContents::FromRenderFrameHost(&frame));
    if (!preferences || !preferences->script_runtime_in_sub_frames()) return;
  }
  // The frame is found again when the renderer asks: it may be gone by then.
  registry.AddInterface<page_ipc::BrowserApi>(base::BindRepeating(
      [](content::GlobalRenderFrameHostId id, ipc::PendingReceiver<page_ipc::BrowserApi> receiver) {
        // When the id no longer leads to a frame, the receiver goes out of scope unbound and the
        // renderer sees the connection close.
        if (content::RenderFrameHost* frame = content::RenderFrameHost::FromID(id)) {
          browser::FrameIpcHandler::Create(frame, std::move(receiver));
        }
      },
      frame.GetGlobalId()));
}

void BrowserClient::RegisterFrameBinders(content::RenderFrameHost& /*frame*/,
                                         content::BinderMapWithContext<content::RenderFrameHost*>& map) {
  // The frame parameter stays unused because the map's context type is the frame itself, which the
  // binder receives with each request.
  map.Add<content::NetworkHints>(base::BindRepeating(&NetworkHintsHandler::BindReceiver));
  map.Add<content::BadgeService>(base::BindRepeating(&BadgeManager::BindForFrame));
}

void BrowserClient::RegisterServiceWorkerBinders(
    content::BrowserContext* /*context*/, const content::ServiceWorkerInfo& /*worker*/,
    content::BinderMapWithContext<const content::ServiceWorkerInfo&>& map) {
  map.Add<content::BadgeService>(base::BindRepeating([](const content::ServiceWorkerInfo& worker,
                                                        ipc::PendingReceiver<content::BadgeService> receiver) {
    // Looked up when the worker asks, not at registration, since the process may have lost its
    // host in between.
    content::RenderProcessHost* host = content::RenderProcessHost::FromID(worker.process_id);
    if (!host) return;
    BadgeManager::BindWorkerReceiver(host->GetBrowserContext(), worker.process_id, worker.scope, std::move(receiver));
  }));
}

void BrowserClient::OnProcessLaunching(content::RenderProcessHost* host) {
  // Registered exactly once, however often the host is announced.
  host->RemoveObserver(this);
  // Starts the watch that OnProcessHostDestroyed ends; without it the process records would never
  // be dropped.
  host->AddObserver(this);
}

void BrowserClient::NoteFrameProcess(content::WebContents* page, int process_id, bool frame_has_parent) {
  // Finds the first entry whose id is not below process_id, which is either the entry to replace
  // or the place to insert. With ids 3 and 7 stored, a notice for 5 stops at 7 and goes in before
  // it, giving 3, 5, 7; a notice for 7 just replaces that entry's page.
  auto entry = std::lower_bound(process_pages_.begin(), process_pages_.end(), process_id,
                                [](const auto& item, int id) { return item.first < id; });
  if (entry != process_pages_.end() && entry->first == process_id) {
    entry->second = page;
  } else {
    process_pages_.insert(entry, {process_id, page});
  }

  auto sub_frame = std::lower_bound(sub_frame_processes_.begin(), sub_frame_processes_.end(), process_id);
  const bool listed = sub_frame != sub_frame_processes_.end() && *sub_frame == process_id;
  // The list follows the last notice: if process 5 is noted for a sub-frame it is inserted, a
  // second such notice changes nothing, and a later one for a main frame takes it out. Inserting
  // at the position found keeps the order that IsSubFrameProcess searches by.
  if (frame_has_parent && !listed) sub_frame_processes_.insert(sub_frame, process_id);
  if (!frame_has_parent && listed) sub_frame_processes_.erase(sub_frame);
}

content::WebContents* BrowserClient::GetPageForProcess(int process_id) const {
  auto entry = std::lower_bound(process_pages_.begin(), process_pages_.end(), process_id,
                                [](const auto& item, int id) { return item.first < id; });
  // The search may stop at a larger id, so the id is compared too: asking for 5 among 3 and 7
  // stops at 7 and gives null.
  return entry != process_pages_.end() && entry->first == process_id ? entry->second : nullptr;
}

bool BrowserClient::IsSubFrameProcess(int process_id) const {
  // A binary search, correct only while NoteFrameProcess keeps the list sorted.
  return std::binary_search(sub_frame_processes_.begin(), sub_frame_processes_.end(), process_id);
}

void BrowserClient::OnProcessHostDestroyed(content::RenderProcessHost* host) {
  // A host that goes while its renderer runs ends the renderer without an exit report: the renderer has gone
  // all the same, and what the observers keep of it goes with it.
  if (host->IsReady()) {
    // Told before the records below are erased, so an observer can still ask for the page of this
    // process during the call.
    OnProcessExited(host, content::ChildProcessTerminationInfo{base::TERMINATION_STATUS_NORMAL_TERMINATION, 0});
  }
  const int process_id = host->GetID();
  // An id has one entry at most, and a process that never had a notice simply matches nothing here
  // or in the next line.
  std::erase_if(process_pages_, [process_id](const auto& item) { return item.first == process_id; });
  std::erase(sub_frame_processes_, process_id);
  // Pairs with the AddObserver in OnProcessLaunching and must happen while the host still exists.
  host->RemoveObserver(this);
}

void BrowserClient::OnProcessReady(content::RenderProcessHost* host) {
  // The root object can be gone before the renderers are, and the event then has nobody to go to.
  if (!process_object_) return;
  for (RenderProcessObserver& observer : process_object_->render_process_observers()) {
    observer.OnRenderProcessReady(host);
  }
}

// Reached in two ways: from the engine when a renderer ends, and from OnProcessHostDestroyed with
// a made-up normal termination and exit code 0 when the host goes while still ready.
void BrowserClient::OnProcessExited(content::RenderProcessHost* host,
                                    const content::ChildProcessTerminationInfo& info) {
  if (!process_object_) return;
  for (RenderProcessObserver& observer : process_object_->render_process_observers()) {
    observer.OnRenderProcessExited(host, info);
  }
}

}  // namespace browser
