#pragma once

// What a utility child's script-issued network requests and host resolutions go through: the URL-loader
// factory and the host resolver that the main process handed over at start (its system network context
// serves both), and whether the main process answers the child's authentication challenges.
//
//   state->Initialize(std::move(params.url_loader_factory), std::move(params.host_resolver), flag);
//   scoped_refptr<net::SharedUrlLoaderFactory> factory = state->GetSharedUrlLoaderFactory();
//
// While it holds a resolver, every host lookup of the process (net::HostLookupRequest, the net module's
// resolveHost among them) is answered by the main process. It is also the process's host of the scripts' own
// requests (api::OutboundRequestHost): they have no profile and all go through the handed-over factory. The
// utility root object owns it; main thread only.

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/remote.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/shared_url_loader_factory.h"
#include "engine/net/url_loader_factory.h"
#include "src/common/api/outbound_request_host.h"

namespace utility {

class UtilityNetworkState : public api::OutboundRequestHost {
 public:
  UtilityNetworkState();
  UtilityNetworkState(const UtilityNetworkState&) = delete;
  UtilityNetworkState& operator=(const UtilityNetworkState&) = delete;
  ~UtilityNetworkState() override;

  // Replaces what an earlier call gave. Either pipe end may be empty: that one is then absent.
  void Initialize(ipc::PendingRemote<net::UrlLoaderFactory> url_loader_factory,
                  ipc::PendingRemote<net::HostResolverService> host_resolver, bool auth_requests_through_main_process);

  // A new reference to the shared factory; null before Initialize.
  scoped_refptr<net::SharedUrlLoaderFactory> GetSharedUrlLoaderFactory() const { return url_loader_factory_; }
  // Null before Initialize.
  net::HostResolverService* GetHostResolver() const;
  // Whether the main process answers this process's authentication challenges.
  bool GetFlag() const { return auth_requests_through_main_process_; }

  // api::OutboundRequestHost:
  content::BrowserContext* ChooseProfile(v8::Isolate* isolate, binding::Dictionary& options) override {
    return nullptr;
  }
  // The main process's factory: its challenges are the main process's to answer (the app's `authenticate`
  // with the option, else none), as a request's own observer cannot cross to it.
  scoped_refptr<net::SharedUrlLoaderFactory> SelectLoaderFactory(
      content::BrowserContext* profile, const net::Url& url, bool skip_scheme_handlers,
      ipc::PendingRemote<net::RequestObserver> observer) override {
    return url_loader_factory_;
  }
  bool RequestsAnswerChallenges() override { return false; }

 private:
  scoped_refptr<net::SharedUrlLoaderFactory> url_loader_factory_;
  ipc::Remote<net::HostResolverService> host_resolver_;
  bool auth_requests_through_main_process_ = false;
};

}  // namespace utility
