#pragma once

// The HTTP authentication the network service answers itself: the challenge of a 401 or 407 it takes up (the
// first Basic or Digest one, in the server's order), the Authorization value for credentials, and a context's
// cache of accepted credentials.
//
//   std::optional<net::HttpAuthChallenge> challenge = net::ChooseAuthChallenge(*headers, /*is_proxy=*/false);
//   request_headers.SetHeader("Authorization", net::AuthorizationFor(*challenge, credentials, "GET", "/x"));

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/auth_credentials.h"
#include "engine/net/http_response_headers.h"

namespace net {

struct HttpAuthChallenge {
  // Lower case: "basic" or "digest".
  std::string scheme;
  // Parameter names in lower case ("realm", "nonce", "qop", "opaque", "algorithm"), values unquoted.
  std::map<std::string, std::string> params;

  std::string realm() const;
};

// From the WWW-Authenticate (or, for a proxy, Proxy-Authenticate) lines; nullopt when none is Basic or Digest.
std::optional<HttpAuthChallenge> ChooseAuthChallenge(const HttpResponseHeaders& headers, bool is_proxy);

// The value of the Authorization (or Proxy-Authorization) header. `uri` is the request target (path and query)
// that a Digest answer covers; `client_nonce` is random text for Digest, ignored by Basic.
std::string AuthorizationFor(const HttpAuthChallenge& challenge, const AuthCredentials& credentials,
                             std::string_view method, std::string_view uri, std::string_view client_nonce);

// Credentials a server accepted, per origin (the proxy's for a proxy), realm and scheme; shared by the loads
// of one network context on any thread.
class HttpAuthCache : public base::RefCountedThreadSafe<HttpAuthCache> {
 public:
  struct Entry {
    AuthCredentials credentials;
    HttpAuthChallenge challenge;
  };

  std::optional<Entry> Lookup(const std::string& origin, const HttpAuthChallenge& challenge) const;
  void Add(const std::string& origin, const HttpAuthChallenge& challenge, const AuthCredentials& credentials);
  void Remove(const std::string& origin, const HttpAuthChallenge& challenge);
  void Clear();

 private:
  friend class base::RefCountedThreadSafe<HttpAuthCache>;
  ~HttpAuthCache() = default;

  static std::string Key(const std::string& origin, const HttpAuthChallenge& challenge);

  mutable std::mutex lock_;
  std::map<std::string, Entry> entries_;
};

}  // namespace net
