#pragma once

// Hints a page's frame gives the main process about what it will soon load: resolve these host names early,
// connect to this origin early. Nothing answers a hint; a hint the main process cannot act on is dropped.

#include <string>
#include <utility>
#include <vector>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/net/url.h"
#include "engine/net/url_loader_param_traits.h"

namespace content {

class NetworkHints {
 public:
  class Proxy;
  static constexpr char kName[] = "content.NetworkHints";

  virtual ~NetworkHints() = default;
  virtual void PrefetchDns(std::vector<std::string> host_names) = 0;
  // `origin`: the scheme, host and port to connect to.
  virtual void Preconnect(net::Url origin, bool allow_credentials) = 0;

  using Methods = ipc::MethodList<&NetworkHints::PrefetchDns, &NetworkHints::Preconnect>;
};

class NetworkHints::Proxy : public ipc::InterfaceProxy<NetworkHints> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void PrefetchDns(std::vector<std::string> host_names) override {
    Post(&NetworkHints::PrefetchDns, std::move(host_names));
  }
  void Preconnect(net::Url origin, bool allow_credentials) override {
    Post(&NetworkHints::Preconnect, std::move(origin), allow_credentials);
  }
};

}  // namespace content
