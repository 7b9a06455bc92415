#pragma once

// Test code only (header-only): a test build's utility child serves this so that the main process's test
// controls can have a real child load through the network state, as a script-issued request there would:
// the child puts the factory it is handed into its network state and loads `url` through the state's shared
// factory. The answer is (net error, MIME type, body).

#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/url_loader_factory.h"

namespace utility_ipc {

class NetworkProbe {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.test.NetworkProbe";
  virtual ~NetworkProbe() = default;

  virtual void Fetch(ipc::PendingRemote<net::UrlLoaderFactory> factory, std::string url,
                     base::OnceCallback<void(int32_t, std::string, std::string)> reply) = 0;

  using Methods = ipc::MethodList<&NetworkProbe::Fetch>;
};

class NetworkProbe::Proxy : public ipc::InterfaceProxy<NetworkProbe> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Fetch(ipc::PendingRemote<net::UrlLoaderFactory> factory, std::string url,
             base::OnceCallback<void(int32_t, std::string, std::string)> reply) override {
    Post(&NetworkProbe::Fetch, std::move(factory), std::move(url), std::move(reply));
  }
};

}  // namespace utility_ipc
