#pragma once

// The origin of a document: a tuple (scheme, host, port) for URLs with a host, else opaque.
//
//   net::Origin::Create(net::Url("https://a.test:443/x")).Serialize() == "https://a.test"
//   net::Origin::Create(net::Url("data:text/html,x")).opaque()
//
// An opaque origin is a fresh identity: it is the same origin as its copies and as nothing else, and
// serializes as "null". File URLs have the tuple ("file", "", "") and serialize as "file://".

#include <cstdint>
#include <string>

#include "engine/net/url.h"

namespace net {

class Origin {
 public:
  // A new opaque origin.
  Origin();

  static Origin Create(const Url& url);

  bool opaque() const { return opaque_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  // Empty when the scheme's default port was given or none.
  const std::string& port() const { return port_; }

  std::string Serialize() const;
  bool IsSameOriginWith(const Origin& other) const;

 private:
  bool opaque_ = true;
  uint64_t opaque_identity_ = 0;
  std::string scheme_;
  std::string host_;
  std::string port_;
};

}  // namespace net
