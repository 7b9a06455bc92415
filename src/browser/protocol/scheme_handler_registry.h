#pragma once

// The custom-scheme handlers that scripts install on one browsing profile: the schemes they serve (pages, workers
// and navigations get a CustomSchemeLoaderFactory for each) and the schemes whose network answers they override
// (applied to each request by whoever sends it). Keys are the scheme texts exactly as given: "App" and "app" are
// two entries, and one a URL never has never matches. The profile (SessionContext) owns its registry.
//
// Main thread only.

#include <map>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/resource_request.h"
#include "engine/net/url_loader_factory.h"

namespace binding {
class CallArguments;
}

namespace browser {

class SessionContext;

// How a handler's answer becomes a response; the values are fixed, as everything that passes them on uses them
// as plain integers.
enum class SchemeHandlerKind : int32_t {
  kBytes = 0,
  kText = 1,
  kFile = 2,
  kFetch = 3,
  kStream = 4,
  kAny = 5,
};

// Takes the call of the script's answer function: its first argument is the answer.
using SchemeAnswerCallback = base::OnceCallback<void(binding::CallArguments* answer)>;
// Runs the handler for one request; the handler answers through the callback, once or never.
using SchemeHandlerCallback = base::RepeatingCallback<void(const net::ResourceRequest&, SchemeAnswerCallback)>;

struct SchemeHandlerEntry {
  SchemeHandlerKind kind;
  SchemeHandlerCallback handler;
};

class SchemeHandlerRegistry {
 public:
  using HandlerMap = std::map<std::string, SchemeHandlerEntry>;

  SchemeHandlerRegistry();
  SchemeHandlerRegistry(const SchemeHandlerRegistry&) = delete;
  SchemeHandlerRegistry& operator=(const SchemeHandlerRegistry&) = delete;
  ~SchemeHandlerRegistry();

  static SchemeHandlerRegistry* ForContext(SessionContext* context);

  // False, with the present entry kept, when the scheme has one.
  bool AddServed(const std::string& scheme, SchemeHandlerKind kind, const SchemeHandlerCallback& handler);
  bool RemoveServed(const std::string& scheme);
  // Valid until the entry is removed: callers copy what they need at once.
  const SchemeHandlerEntry* FindServed(const std::string& scheme) const;

  bool AddOverride(const std::string& scheme, SchemeHandlerKind kind, const SchemeHandlerCallback& handler);
  bool RemoveOverride(const std::string& scheme);
  const SchemeHandlerEntry* FindOverride(const std::string& scheme) const;

  // The engine's tables of a frame's or a worker's non-network factories: "file" URLs through the archives when
  // the file-scheme fuse is on (replacing a "file" entry the map has, or added when `allow_file_access`), then a
  // factory for every served scheme the map has no entry for yet. Overridden schemes never enter the table.
  void InstallLoaderFactories(content::NonNetworkUrlLoaderFactoryMap* factories, bool allow_file_access) const;
  // The factory of a navigation to `scheme`, or an invalid remote.
  ipc::PendingRemote<net::UrlLoaderFactory> MakeNavigationFactory(const std::string& scheme) const;

 private:
  HandlerMap served_;
  HandlerMap overridden_;
};

}  // namespace browser
