#pragma once

// The runtime's browser client: the policy object through which the engine, in the main process, asks the
// runtime what to do. The main delegate makes the one of the process when the engine asks for it; the
// engine owns it from then on, and BrowserClient::Get() answers it while it lives.
//
// Here: the switches that every child process the engine launches gets, and the bookkeeping of renderer
// processes those switches depend on. The client watches every renderer host it hears of (it registers
// itself when the renderer is about to launch) and forgets a process when its host goes. It passes what it
// hears of renderers on to the render-process observers of the root object of the main parts it made.
//
// Switches a child gets, by its type:
//
//   every type but the zygote   --user-data-dir=<user-data directory>, when that directory is known
//   renderer, utility           the main process's own values of kCopiedSwitches, where it has them;
//                               --service-worker-schemes=<a,b,...> when schemes beyond the engine's own may
//                               register service workers (utility processes always, renderers when their
//                               host is live)
//   renderer                    --app-user-model-id=<the main process's taskbar identity> when it has one;
//                               what the render-process observers add (the app module's object adds
//                               --app-path=<application path> while it exists); the switches of the web
//                               preferences of its page (browser::PagePreferences);
//                               --profile-kestrane-init when KESTRANE_PROFILE_INIT_SCRIPTS is set in the
//                               main process (any value)
//
// Before any of that the client makes sure the child runs the engine's own child-process executable
// (base::FILE_CHILD_PROCESS_EXE): anything else stops the process, with both paths in the crash report.
//
// It also answers the engine's smaller questions: the application locale (kept for the UI and the I/O
// thread), the user agent (the application's override, else the default one).
//
// Main (UI) thread only, except LocaleForCurrentThread.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/base/process/command_line.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/render_process_host_observer.h"

namespace content {
class BrowserContext;
class RenderProcessHost;
class WebContents;
struct WebPreferences;
}  // namespace content

namespace browser {

class BrowserProcessObject;

// The application path of a renderer (the directory or archive the application was started from).
inline constexpr char kAppPathSwitch[] = "app-path";
// Present in the main process's environment: renderers get kProfileInitScriptsSwitch and time their start-up
// scripts.
inline constexpr char kProfileInitScriptsVariable[] = "KESTRANE_PROFILE_INIT_SCRIPTS";
inline constexpr char kProfileInitScriptsSwitch[] = "profile-kestrane-init";

// Crash keys of the executable check: the engine's child-process executable, and the program the child was
// about to run.
inline constexpr char kExpectedChildProgramCrashKey[] = "child-process-expected-program";
inline constexpr char kActualChildProgramCrashKey[] = "child-process-actual-program";

// The engine's product text, which the user agent's metadata names.
inline constexpr char kProductToken[] = "Kestrane-Web/6613.186";

class BrowserClient : public content::ContentBrowserClient, public content::RenderProcessHostObserver {
 public:
  // The switches that renderers and utility processes take over from the main process: the schemes scripts
  // gave privileges to, and the switch that keeps renderers in their sandbox.
  static const char* const kCopiedSwitches[9];

  BrowserClient();
  BrowserClient(const BrowserClient&) = delete;
  BrowserClient& operator=(const BrowserClient&) = delete;
  ~BrowserClient() override;

  // The live client, or null.
  static BrowserClient* Get();

  // content::ContentBrowserClient:
  // The main process's stages: the runtime's main parts.
  std::unique_ptr<content::BrowserMainParts> MakeMainParts(const content::ContentMainParams& params) override;
  void AddChildProcessSwitches(base::CommandLine* command_line, int child_process_id) override;
  void OnProcessLaunching(content::RenderProcessHost* host) override;
  // Schemes, URL-loader factories and process policy (browser_client_schemes.cc). Documents and
  // sub-resources of "file" URLs come from the archive-aware factory while the file-scheme fuse is on (the
  // engine's own file loader otherwise); entry-scheme URLs (content::kExtensionScheme) from the engine's
  // entry factories. A map of factories only gains schemes it has no factory for.
  ipc::PendingRemote<net::UrlLoaderFactory> CreateNonNetworkNavigationLoaderFactory(const std::string& scheme,
                                                                                    int frame_tree_node_id) override;
  void RegisterNonNetworkSubresourceLoaderFactories(int render_process_id, int render_frame_id,
                                                    content::NonNetworkUrlLoaderFactoryMap* factories) override;
  void RegisterNonNetworkWorkerLoaderFactories(content::BrowserContext* context,
                                               content::NonNetworkUrlLoaderFactoryMap* factories) override;
  // The standard schemes scripts registered (the main process's --privileged-standard, in order), then
  // "devtools", then "chrome".
  void ListStandardAndUiSchemes(std::vector<std::string>* schemes) override;
  void ListDevtoolsScheme(std::vector<std::string>* schemes) override;
  // "chrome" while `ui_scheme_allowed`; the entry scheme always.
  bool IsPrivilegedUiScheme(const std::string& scheme, bool ui_scheme_allowed) override;
  // Records the entry of `site_url` (if any) as served by the process; nothing for an in-memory profile.
  void NoteSiteProcess(content::BrowserContext* context, const net::Url& site_url, int process_id) override;
  // A process that serves an entry fits entry-scheme URLs only; any other process only other URLs.
  bool IsProcessSuitableForUrl(content::RenderProcessHost* host, const net::Url& site_url) override;
  bool IsRegistryEntryUrl(content::BrowserContext* context, const net::Url& url) override;
  // The MIME types the profile's entries handle, and the internal plugin's.
  std::set<std::string> GetExternalHandlerMimeTypes(content::BrowserContext* context) override;

  // Web requests (browser_client_web_requests.cc): every factory the engine makes for a profile gets a
  // RequestProxyFactory in front, which asks the profile's listeners of each request while it has any.
  void WillCreateURLLoaderFactory(content::BrowserContext* browser_context, content::RenderFrameHost* frame,
                                  int render_process_id, content::UrlLoaderFactoryType type,
                                  ipc::PendingRemote<net::UrlLoaderFactory>* factory) override;
  // A page's WebSocket while its profile has listeners: its handshake passes them (WebSocketProxy).
  bool StartWebSocket(content::RenderFrameHost* frame, const net::Url& url, std::vector<std::string> protocols,
                      ipc::PendingReceiver<content::WebSocketHost>* host,
                      ipc::PendingRemote<content::WebSocketPageClient>* client) override;

  // A page whose preferences block new windows opens none; for any other, the render-process observers hear
  // of the request first.
  bool CanCreateWindow(content::RenderFrameHost* opener, const content::OpenWindowRequest& request) override;
  // Asked of the page's permission helper (browser_client_permissions.cc).
  void RequestNotificationPermission(content::RenderFrameHost* frame, base::OnceCallback<void(bool)> callback) override;
  // The process's capture devices under the ids of the frame's origin in its profile; ids and labels empty for a
  // kind the page's media check refuses.
  std::vector<content::MediaDeviceInfo> EnumerateMediaDevices(content::RenderFrameHost* frame) override;
  // The system's dialog, parented to the page's window; the page of no window gets none.
  std::optional<std::vector<base::FilePath>> RunFileSystemPicker(content::RenderFrameHost* frame,
                                                                 content::FileSystemPickerKind kind,
                                                                 const base::FilePath& starting_directory,
                                                                 bool multiple) override;

  // The runtime's receivers of a frame: its page services (page_ipc::FrameUtilityApi) for every frame; its page
  // messages (page_ipc::BrowserApi) for a main frame, and for every frame of a page whose preferences run the
  // script runtime in sub-frames.
  void OverrideWebPreferences(content::WebContents* page, content::WebPreferences* preferences) override {
    OverridePagePreferences(page, preferences);
  }
  void RegisterFrameAssociatedBinders(content::RenderFrameHost& frame,
                                      content::AssociatedInterfaceRegistry& registry) override;
  // The services a frame asks for by name, in this order: its network hints (NetworkHintsHandler), the
  // application badge (BadgeManager::BindForFrame).
  void RegisterFrameBinders(content::RenderFrameHost& frame,
                            content::BinderMapWithContext<content::RenderFrameHost*>& map) override;
  // A service worker's one service, the application badge: bound with the worker's scope for the profile of
  // the worker's renderer process, while that process has a host; dropped (closed) otherwise.
  void RegisterServiceWorkerBinders(content::BrowserContext* context, const content::ServiceWorkerInfo& worker,
                                    content::BinderMapWithContext<const content::ServiceWorkerInfo&>& map) override;

  // The root object whose render-process observers hear of every renderer from now on; MakeMainParts hands
  // in that of the main parts it makes. Weak: the engine keeps the client beyond the main parts.
  void SetBrowserProcessObject(base::WeakPtr<BrowserProcessObject> process_object);

  // A frame of `page` (may be null) will use the renderer process `process_id`; `frame_has_parent` tells a
  // sub-frame from a main frame. The last notice for a process wins.
  void NoteFrameProcess(content::WebContents* page, int process_id, bool frame_has_parent);

  // What the notices said of a process: the page it was last chosen for (null when none), and whether that
  // was for a sub-frame.
  content::WebContents* GetPageForProcess(int process_id) const;
  bool IsSubFrameProcess(int process_id) const;

  // The application locale, once the resource bundle is loaded: the UI thread's copy at once, the I/O
  // thread's through a task on that thread (directly while it does not run).
  static void StoreApplicationLocale(const std::string& locale);
  // The copy of the calling thread: the I/O thread's there, else the UI thread's.
  static std::string LocaleForCurrentThread();

  // The application's user agent when it set one, else the default one of the application's name and version.
  std::string GetUserAgent() const override;
  // Writes the engine settings of `page`: the values fixed for every page, the system theme's colour choices,
  // then the page's own preferences over them (with its renderer preferences).
  static void OverridePagePreferences(content::WebContents* page, content::WebPreferences* prefs);

  // An empty text removes the override.
  void SetUserAgent(std::string user_agent) { user_agent_override_ = std::move(user_agent); }
  // The engine's product text.
  static std::string_view ProductToken();

  // content::RenderProcessHostObserver:
  void OnProcessHostDestroyed(content::RenderProcessHost* host) override;
  void OnProcessReady(content::RenderProcessHost* host) override;
  void OnProcessExited(content::RenderProcessHost* host, const content::ChildProcessTerminationInfo& info) override;

 private:
  // Stops the process unless `command_line` runs the engine's child-process executable.
  static void CheckChildProgram(const base::CommandLine& command_line);

  // Sorted by process id, one entry per id.
  std::vector<std::pair<int, content::WebContents*>> process_pages_;
  // Sorted, unique.
  std::vector<int> sub_frame_processes_;
  base::WeakPtr<BrowserProcessObject> process_object_;
  std::string user_agent_override_;
  // The last web-request id given out, shared by every proxy of the process.
  uint64_t last_web_request_id_ = 0;
};

}  // namespace browser
