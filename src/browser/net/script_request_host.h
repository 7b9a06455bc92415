#pragma once

// The main process's side of the scripts' outbound requests (api::OutboundRequestHost): a request uses the
// profile of its "session" (a session object), else of its "profileName" partition, else the default profile,
// and each attempt goes to the profile's served or overridden custom scheme (unless the request skips the
// handlers), the archive's file loader for "file", else the profile's network factory.
//
// The network factory is the profile's context's, made for the request with its own observer of challenges and
// layered by the browser client as the profile's own factory is. The root object installs one for its life
// (InstallForProcess). Main thread only.

#include "engine/base/memory/ref_counted.h"
#include "engine/net/shared_url_loader_factory.h"
#include "src/common/api/outbound_request_host.h"

namespace browser {

class ScriptRequestHost : public api::OutboundRequestHost {
 public:
  // Made and installed with the root object, gone with it.
  static void InstallForProcess();
  static void UninstallForProcess();

  ScriptRequestHost();
  ScriptRequestHost(const ScriptRequestHost&) = delete;
  ScriptRequestHost& operator=(const ScriptRequestHost&) = delete;
  ~ScriptRequestHost() override;

  // api::OutboundRequestHost:
  content::BrowserContext* ChooseProfile(v8::Isolate* isolate, binding::Dictionary& options) override;
  scoped_refptr<net::SharedUrlLoaderFactory> SelectLoaderFactory(
      content::BrowserContext* profile, const net::Url& url, bool skip_scheme_handlers,
      ipc::PendingRemote<net::RequestObserver> observer) override;
  bool RequestsAnswerChallenges() override { return true; }
};

}  // namespace browser
