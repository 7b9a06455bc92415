#pragma once

// What answers an authentication challenge: a user name and a password.

#include <string>

namespace net {

struct AuthCredentials {
  std::string username;
  std::string password;
  friend bool operator==(const AuthCredentials&, const AuthCredentials&) = default;
};

}  // namespace net
