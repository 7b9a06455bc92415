#pragma once

// Who asks for credentials, and how: the details of one authentication challenge.

#include <cstdint>
#include <string>

namespace net {

struct AuthChallengeInfo {
  bool is_proxy = false;
  std::string scheme;  // "basic", "digest", ...
  std::string challenger_host;
  uint16_t challenger_port = 0;
  std::string realm;
};

}  // namespace net
