#pragma once

// The main process's end of a frame's document.cookie, bound by the frame's routing id. The main process
// answers for the URL the frame last committed, never for one the renderer names, and never with HttpOnly
// cookies:
//
//   ReadCookies                      (cookie line); the renderer waits
//   StoreCookie   one cookie line    no answer; a later ReadCookies on the same pipe sees it

#include <string>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace page_ipc {

class CookieJarHost {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.page.CookieJarHost";
  using ReadReply = base::OnceCallback<void(std::string cookies)>;

  virtual ~CookieJarHost() = default;
  virtual void ReadCookies(ReadReply reply) = 0;
  virtual void StoreCookie(std::string line) = 0;
  using Methods = ipc::MethodList<&CookieJarHost::ReadCookies, &CookieJarHost::StoreCookie>;
};

class CookieJarHost::Proxy : public ipc::InterfaceProxy<CookieJarHost> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void ReadCookies(ReadReply reply) override { Post(&CookieJarHost::ReadCookies, std::move(reply)); }
  void StoreCookie(std::string line) override { Post(&CookieJarHost::StoreCookie, std::move(line)); }
};

}  // namespace page_ipc
