#pragma once

// What a script's outbound request needs from the process it runs in, which src/common cannot reach itself:
// the profile a request of the main process uses and the factory each of its (re)starts goes to. The main
// process installs its host once at start (browser::ScriptRequestHost, src/browser/net/), a utility child its own
// (src/utility/); a process without one makes no requests (the factory throws).
//
// Main thread only.

#include <v8.h>

#include <cstdint>

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/request_observer.h"
#include "engine/net/shared_url_loader_factory.h"
#include "engine/net/url.h"
#include "src/binding/dictionary.h"

namespace content {
class BrowserContext;
}

namespace api {

class OutboundRequestHost {
 public:
  virtual ~OutboundRequestHost() = default;

  // The installed host, or null.
  static OutboundRequestHost* Get();
  // Installs `host` (not owned; it outlives every request) in place of the one before; null uninstalls.
  static void Install(OutboundRequestHost* host);

  // The profile a request with these options uses (its "session" or "profileName"); null where requests have
  // none (a utility child).
  virtual content::BrowserContext* ChooseProfile(v8::Isolate* isolate, binding::Dictionary& options) = 0;
  // The factory of one attempt at `url`: the served or overridden custom scheme's unless
  // `skip_scheme_handlers`, the archive's for "file", else the profile's network (or the child's). A network
  // factory of the profile asks `observer` about its loads' challenges. Null when nothing loads it.
  virtual scoped_refptr<net::SharedUrlLoaderFactory> SelectLoaderFactory(
      content::BrowserContext* profile, const net::Url& url, bool skip_scheme_handlers,
      ipc::PendingRemote<net::RequestObserver> observer) = 0;
  // Whether the request itself hears its authentication challenges; false in a child whose challenges the main
  // process answers.
  virtual bool RequestsAnswerChallenges() = 0;
};

}  // namespace api
