#pragma once

// The embedder's policy in the main process: the engine asks it for the main parts and lets it complete
// the command line of every child process before launch. Main (UI) thread.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/process/command_line.h"
#include "engine/content/app/content_main_params.h"
#include "engine/content/browser/file_system_access_permission_context.h"
#include "engine/content/browser/service_worker_info.h"
#include "engine/content/common/associated_interfaces.h"
#include "engine/content/common/binder_map.h"
#include "engine/content/common/media_stream_request.h"
#include "engine/content/common/referrer.h"
#include "engine/content/common/web_socket_interfaces.h"
#include "engine/content/common/window_open_disposition.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/resource_request_body.h"
#include "engine/net/url.h"
#include "engine/net/url_loader_factory.h"

namespace content {

class BrowserContext;
class BrowserMainParts;
class NavigationHandle;
class NavigationThrottle;
class RenderFrameHost;
class RenderProcessHost;
class WebContents;
struct WebPreferences;

// Factories by scheme; an addition never replaces a factory the map already has.
using NonNetworkUrlLoaderFactoryMap = std::map<std::string, ipc::PendingRemote<net::UrlLoaderFactory>>;

// What a frame's factory serves.
enum class UrlLoaderFactoryType { kNavigation = 0, kDocumentSubResource = 1, kWorkerMainResource = 2 };

// What a frame's window.open asks for.
struct OpenWindowRequest {
  net::Url target_url;
  std::string frame_name;
  WindowOpenDisposition disposition = WindowOpenDisposition::kNewForegroundTab;
  // The features text as the page gave it.
  std::string raw_features;
  Referrer referrer;
  scoped_refptr<net::ResourceRequestBody> body;
  bool user_gesture = false;
};

class ContentBrowserClient {
 public:
  ContentBrowserClient();
  ContentBrowserClient(const ContentBrowserClient&) = delete;
  ContentBrowserClient& operator=(const ContentBrowserClient&) = delete;
  virtual ~ContentBrowserClient();

  // The main process's stages, made with the parameters of the engine's main function. The default has none
  // of its own.
  virtual std::unique_ptr<BrowserMainParts> MakeMainParts(const ContentMainParams& params);

  // Completes the command line of a child process about to be launched: called once for each, with its
  // command line ("<child executable> --type=<type>") and its child process id.
  // The user agent of pages that set none of their own; "" for none.
  virtual std::string GetUserAgent() const { return std::string(); }
  virtual void AddChildProcessSwitches(base::CommandLine* command_line, int child_process_id) {}

  // A renderer process is about to be launched for `host`.
  virtual void OnProcessLaunching(RenderProcessHost* host) {}

  // The factory for a navigation of the frame-tree node to a URL of `scheme` that the network does not
  // serve; an unbound remote when the client has none (the engine then serves "file" and "data" itself and
  // fails other schemes as unknown).
  virtual ipc::PendingRemote<net::UrlLoaderFactory> CreateNonNetworkNavigationLoaderFactory(const std::string& scheme,
                                                                                            int frame_tree_node_id);
  // Adds factories for one frame's sub-resources by scheme (the engine serves the rest as for navigations).
  virtual void RegisterNonNetworkSubresourceLoaderFactories(int render_process_id, int render_frame_id,
                                                            NonNetworkUrlLoaderFactoryMap* factories) {}
  // Factories by scheme for a dedicated worker's script in `context`. The map comes with the engine's "file"
  // factory only when the worker's document is a file; no other scheme is served unless a factory is added
  // (data: URLs the engine serves itself).
  virtual void RegisterNonNetworkWorkerLoaderFactories(BrowserContext* context,
                                                       NonNetworkUrlLoaderFactoryMap* factories) {}
  // Every factory that serves a frame passes here once before use; the client may put its own in front.
  virtual void WillCreateURLLoaderFactory(BrowserContext* browser_context, RenderFrameHost* frame,
                                          int render_process_id, UrlLoaderFactoryType type,
                                          ipc::PendingRemote<net::UrlLoaderFactory>* factory) {}

  // A page's WebSocket from `frame`: the client may take the connection over (true), else the engine joins the
  // page to a connection of the network service itself.
  virtual bool StartWebSocket(RenderFrameHost* frame, const net::Url& url, std::vector<std::string> protocols,
                              ipc::PendingReceiver<WebSocketHost>* host,
                              ipc::PendingRemote<WebSocketPageClient>* client) {
    return false;
  }

  // The checks each navigation passes, asked in this order.
  virtual std::vector<std::unique_ptr<NavigationThrottle>> CreateThrottlesForNavigation(NavigationHandle* handle);

  // Writes the embedder's values over the engine settings of `page`, which go to its renderer with each frame.
  virtual void OverrideWebPreferences(WebContents* page, WebPreferences* preferences) {}

  // The interfaces a renderer's frame may ask its frame host for.
  virtual void RegisterFrameAssociatedBinders(RenderFrameHost& frame, AssociatedInterfaceRegistry& registry) {}
  // The services a renderer's frame may ask for by name beyond those, each bound with the frame that asked;
  // asked once per frame host. A name in both goes to the associated binder.
  virtual void RegisterFrameBinders(RenderFrameHost& frame, BinderMapWithContext<RenderFrameHost*>& map) {}
  // The services a service worker of `context` may ask for, each bound with the worker's record. The engine
  // here runs no service workers, so it never asks; the hook is the embedder's side of that request.
  virtual void RegisterServiceWorkerBinders(BrowserContext* context, const ServiceWorkerInfo& worker,
                                            BinderMapWithContext<const ServiceWorkerInfo&>& map) {}

  // Scheme lists (appended to): the standard schemes beyond the engine's own followed by its user-interface
  // schemes, which the engine reads whenever it places a page in a renderer (privileged_ui_url.h), and the
  // schemes of its developer tools.
  virtual void ListStandardAndUiSchemes(std::vector<std::string>* schemes) {}
  virtual void ListDevtoolsScheme(std::vector<std::string>* schemes) {}
  // Whether pages of `scheme` are the engine's privileged user-interface pages, which get renderers of their
  // own; `ui_scheme_allowed` says whether the scheme is among the listed user-interface schemes, without which
  // the engine's own user-interface scheme may not be one.
  virtual bool IsPrivilegedUiScheme(const std::string& scheme, bool ui_scheme_allowed) { return false; }

  // Process policy. A site of `context` (its URL) was given the renderer `process_id`.
  virtual void NoteSiteProcess(BrowserContext* context, const net::Url& site_url, int process_id) {}
  // Whether the renderer of `host` may serve a page of `site_url`.
  virtual bool IsProcessSuitableForUrl(RenderProcessHost* host, const net::Url& site_url) { return true; }
  // Whether `url` names an entry of the engine's entry registry of `context`.
  virtual bool IsRegistryEntryUrl(BrowserContext* context, const net::Url& url) { return false; }
  // The MIME types that are handled outside the page in `context`.
  virtual std::set<std::string> GetExternalHandlerMimeTypes(BrowserContext* context) { return {}; }

  // window.open from `opener`: false refuses it before any page is made.
  virtual bool CanCreateWindow(RenderFrameHost* opener, const OpenWindowRequest& request) { return true; }

  // Whether the document of `frame` may show notifications; by default it may not.
  virtual void RequestNotificationPermission(RenderFrameHost* frame, base::OnceCallback<void(bool)> callback) {
    std::move(callback).Run(false);
  }
  // The capture devices the document of `frame` is told of, with the ids it knows them by; by default none.
  virtual std::vector<MediaDeviceInfo> EnumerateMediaDevices(RenderFrameHost* frame) { return {}; }
  // The dialog of a file-system picker of `frame`, starting in `starting_directory` (empty: the dialog's own
  // choice): the paths chosen, none when cancelled. By default there is no dialog.
  virtual std::optional<std::vector<base::FilePath>> RunFileSystemPicker(RenderFrameHost* frame,
                                                                         FileSystemPickerKind kind,
                                                                         const base::FilePath& starting_directory,
                                                                         bool multiple) {
    return std::nullopt;
  }
};

}  // namespace content
