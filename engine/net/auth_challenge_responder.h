#pragma once

// The answer port of one authentication challenge (request_observer.h): answered once, with credentials to
// retry with or none to take the challenge as the response. Closing it unanswered is the same as none.

#include <optional>
#include <utility>

#include "engine/ipc/interface_proxy.h"
#include "engine/net/auth_credentials.h"

namespace net {

class AuthChallengeResponder {
 public:
  class Proxy;

  virtual ~AuthChallengeResponder() = default;

  virtual void OnAuthCredentials(std::optional<AuthCredentials> credentials) = 0;
};

class AuthChallengeResponder::Proxy : public ipc::InterfaceProxy<AuthChallengeResponder> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void OnAuthCredentials(std::optional<AuthCredentials> credentials) override {
    Post(&AuthChallengeResponder::OnAuthCredentials, std::move(credentials));
  }
};

}  // namespace net
