// The browser client's schemes, URL-loader factories and process policy.

#include <utility>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/process/command_line.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/entry_registry.h"
#include "engine/content/browser/entry_url_loader_factory.h"
#include "engine/content/browser/frame_tree_node.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/content_plugin_info.h"
#include "engine/content/common/url_constants.h"
#include "src/browser/browser_client.h"
#include "src/browser/net/process_file_loader_factory.h"
#include "src/browser/protocol/scheme_handler_registry.h"
#include "src/browser/session/session_context.h"
#include "src/runtime/scheme_privilege_switches.h"

namespace browser {
namespace {

constexpr char kUiScheme[] = "chrome";
// The one host of the user-interface scheme that entry pages may load from.
constexpr char kUiResourcesHost[] = "resources";

// Adds `factory` under `scheme` unless the map has a factory for it already.
void AddIfAbsent(content::NonNetworkUrlLoaderFactoryMap* factories, const std::string& scheme,
                 ipc::PendingRemote<net::UrlLoaderFactory> factory) {
  // An invalid factory is dropped as well, because once in the map it would block a working one
  // for the same scheme. The first factory added stays, so the order in which callers add them
  // decides which one serves.
  if (!factory.is_valid() || factories->count(scheme)) return;
  factories->emplace(scheme, std::move(factory));
}

// The schemes served in `context`: a profile's, or none (a context of the engine's own has no handlers).
const SchemeHandlerRegistry& SchemeHandlersOf(content::BrowserContext* context) {
  // Never destroyed, so the reference handed out stays good through process exit. All contexts
  // without a profile share this one registry.
  static const base::NoDestructor<SchemeHandlerRegistry> kNone;
  // The cast of a null context gives null too, so callers may pass a context they could not find
  // and get the empty registry.
  auto* profile = dynamic_cast<SessionContext*>(context);
  return profile ? *profile->scheme_handlers() : *kNone;
}

}  // namespace

// Appends to the caller's list and leaves what is already there. The schemes from the command line
// come first and the two built-in ones last, so the built-in ones are listed even without a
// command line.
void BrowserClient::ListStandardAndUiSchemes(std::vector<std::string>* schemes) {
  // The engine asks for every page it places; a process that set up no command line registered no schemes.
  if (base::CommandLine::InitializedForCurrentProcess()) {
    for (std::string& scheme :
         runtime::SchemesFromSwitch(*base::CommandLine::ForCurrentProcess(), runtime::kStandardSchemesSwitch)) {
      schemes->push_back(std::move(scheme));
    }
  }
  schemes->push_back(content::kDevToolsScheme);
  schemes->push_back(kUiScheme);
}

void BrowserClient::ListDevtoolsScheme(std::vector<std::string>* schemes) {
  schemes->push_back(content::kDevToolsScheme);
}

// The flag matters for "chrome" alone; the extension scheme is privileged whatever its value.
bool BrowserClient::IsPrivilegedUiScheme(const std::string& scheme, bool ui_scheme_allowed) {
  return (scheme == kUiScheme && ui_scheme_allowed) || scheme == content::kExtensionScheme;
}

// Fills the map that IsProcessSuitableForUrl consults, pairing the id of the entry found for the
// site URL with the process. Nothing is recorded for an off-the-record context or for a URL that
// belongs to no entry.
void BrowserClient::NoteSiteProcess(content::BrowserContext* context, const net::Url& site_url, int process_id) {
  if (!context || context->IsOffTheRecord()) return;
  content::EntryRegistry* registry = content::EntryRegistry::Get(context);
  const content::Entry* entry = registry ? registry->GetByUrl(site_url) : nullptr;
  if (!entry) return;
  content::EntryProcessMap::Get(context).Insert(entry->id, process_id);
}

// Keeps entry pages and other pages in separate processes by requiring both answers to agree. An
// entry URL in a process without entries gives true against false and is refused, and so is an
// https URL in an entry's process; an https URL in an ordinary process gives false on both sides
// and is accepted. A null host counts as a process without entries, and an invalid URL as no entry
// URL.
bool BrowserClient::IsProcessSuitableForUrl(content::RenderProcessHost* host, const net::Url& site_url) {
  const bool entry_url = site_url.is_valid() && site_url.scheme() == content::kExtensionScheme;
  content::BrowserContext* context = host ? host->GetBrowserContext() : nullptr;
  const bool entry_process = context && content::EntryProcessMap::Get(context).Contains(host->GetID());
  return entry_url == entry_process;
}

// A context without a registry has no entries, so the answer for it is false.
bool BrowserClient::IsRegistryEntryUrl(content::BrowserContext* context, const net::Url& url) {
  content::EntryRegistry* registry = content::EntryRegistry::Get(context);
  return registry && registry->GetByUrl(url) != nullptr;
}

ipc::PendingRemote<net::UrlLoaderFactory> BrowserClient::CreateNonNetworkNavigationLoaderFactory(
    const std::string& scheme, int frame_tree_node_id) {
  content::WebContents* page = content::WebContents::FromFrameTreeNodeId(frame_tree_node_id);
  content::BrowserContext* context = page ? page->GetBrowserContext() : nullptr;
  // Decided ahead of the registered handlers, so this path does not consult them for the extension
  // scheme. Without a context the answer is an empty remote, which the caller can tell by its
  // being invalid.
  if (scheme == content::kExtensionScheme) {
    return context ? content::CreateEntryNavigationUrlLoaderFactory(context)
                   : ipc::PendingRemote<net::UrlLoaderFactory>();
  }
  return SchemeHandlersOf(context).MakeNavigationFactory(scheme);
}

void BrowserClient::RegisterNonNetworkWorkerLoaderFactories(content::BrowserContext* context,
                                                            content::NonNetworkUrlLoaderFactoryMap* factories) {
  // A worker's main resource gets no file access: "file" is served only where a factory for it was given.
  SchemeHandlersOf(context).InstallLoaderFactories(factories, /*allow_file_access=*/false);
  // Comes after the handlers' factories, so one that they put in the map for this scheme is kept
  // and the one made here is discarded.
  if (context) AddIfAbsent(factories, content::kExtensionScheme, content::CreateEntryWorkerUrlLoaderFactory(context));
}

void BrowserClient::RegisterNonNetworkSubresourceLoaderFactories(int render_process_id, int render_frame_id,
                                                                 content::NonNetworkUrlLoaderFactoryMap* factories) {
  content::RenderProcessHost* process = content::RenderProcessHost::FromID(render_process_id);
  // Without a live process and its context the map is left as it came. The context is also read
  // again further down, where it must not be null.
  if (!process || !process->GetBrowserContext()) return;
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(render_process_id, render_frame_id);
  content::WebContents* page = content::WebContents::FromRenderFrameHost(frame);
  AddIfAbsent(factories, content::kExtensionScheme,
              content::CreateEntrySubresourceUrlLoaderFactory(render_process_id, render_frame_id));
  // A frame's sub-resources of "file" URLs come out of archives as its documents do.
  SchemeHandlersOf(process->GetBrowserContext()).InstallLoaderFactories(factories, /*allow_file_access=*/true);
  // A frame without a page, or one that belongs to no entry, keeps just the factories added so
  // far; what follows is extra access for particular entries.
  if (const content::Entry* entry = page ? content::EntryOfFrame(frame) : nullptr) {
    // Both the flag and one of the two component kinds are needed. Even then the factory is
    // limited to a single host of the scheme, so the rest of the user interface stays out of
    // reach.
    if (entry->flag &&
        (entry->kind == content::kEntryKindComponentPage || entry->kind == content::kEntryKindComponentApp)) {
      AddIfAbsent(factories, kUiScheme, content::CreateWebUiUrlLoaderFactory(frame, kUiScheme, {kUiResourcesHost}));
    }
    content::EntryRegistry* registry = content::EntryRegistry::Get(page->GetBrowserContext());
    // A built-in location is required in either case, together with the switch or the registry's
    // permission for this entry. The assignment below replaces any "file" factory already in the
    // map, which AddIfAbsent would keep, so this step has to stay after the handlers have
    // installed theirs.
    if (entry->location == content::kEntryLocationBuiltIn &&
        (base::CommandLine::ForCurrentProcess()->HasSwitch(content::kAllowEntryFileAccessSwitch) ||
         (registry && registry->IsFileAccessAllowed(entry->id)))) {
      // Files as the policy lets the entry's process read them, not only those of archives.
      (*factories)["file"] = ProcessFileLoaderFactory::Create(render_process_id);
    }
  }
}

// Collecting into a set merges duplicates: a type handled by two entries and by the internal
// plugin is returned once. Without a registry or a content client, that source simply adds
// nothing.
std::set<std::string> BrowserClient::GetExternalHandlerMimeTypes(content::BrowserContext* context) {
  std::set<std::string> mime_types;
  if (content::EntryRegistry* registry = content::EntryRegistry::Get(context)) {
    for (const content::Entry* entry : registry->entries()) {
      mime_types.insert(entry->handled_mime_types.begin(), entry->handled_mime_types.end());
    }
  }
  // The content client's internal plugin.
  if (content::ContentClient* client = content::GetContentClient()) {
    std::vector<content::ContentPluginInfo> plugins;
    client->AddPlugins(&plugins);
    for (const content::ContentPluginInfo& plugin : plugins) {
      // Types of plugins that are not internal are left out of the answer.
      if (!plugin.is_internal) continue;
      for (const content::WebPluginMimeType& type : plugin.mime_types) mime_types.insert(type.mime_type);
    }
  }
  return mime_types;
}

}  // namespace browser
