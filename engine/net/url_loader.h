#pragma once

// One load in progress, as its requester controls it. Closing the loader's pipe cancels the load.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/url_loader_param_traits.h"

namespace net {

class UrlLoader {
 public:
  class Proxy;

  virtual ~UrlLoader() = default;

  // Continues after a redirect the client was told of, with these header changes.
  virtual void FollowRedirect(std::vector<std::string> removed_headers, HttpRequestHeaders modified_headers) = 0;
  virtual void SetPriority(int32_t priority, int32_t intra_priority_value) = 0;
  virtual void PauseReadingBodyFromNet() = 0;
  virtual void ResumeReadingBodyFromNet() = 0;

  using Methods = ipc::MethodList<&UrlLoader::FollowRedirect, &UrlLoader::SetPriority,
                                  &UrlLoader::PauseReadingBodyFromNet, &UrlLoader::ResumeReadingBodyFromNet>;
};

class UrlLoader::Proxy : public ipc::InterfaceProxy<UrlLoader> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void FollowRedirect(std::vector<std::string> removed_headers, HttpRequestHeaders modified_headers) override {
    Post(&UrlLoader::FollowRedirect, std::move(removed_headers), std::move(modified_headers));
  }
  void SetPriority(int32_t priority, int32_t intra_priority_value) override {
    Post(&UrlLoader::SetPriority, priority, intra_priority_value);
  }
  void PauseReadingBodyFromNet() override { Post(&UrlLoader::PauseReadingBodyFromNet); }
  void ResumeReadingBodyFromNet() override { Post(&UrlLoader::ResumeReadingBodyFromNet); }
};

}  // namespace net
