/*
 * Picks a challenge from response headers, builds the header value that answers it, and keeps
 * credentials for later requests. ParseChallenge reduces a header to a lower-case scheme and a
 * parameter map, which AuthorizationFor reads through Param, so a missing parameter is simply an
 * empty string. A cache entry holds the challenge beside the credentials, which gives a caller of
 * Lookup both when it next calls AuthorizationFor. Each cache method takes the lock for itself, so
 * a Lookup followed by an Add is not one atomic step.
 */
#include "engine/net/http_auth.h"

#include <openssl/evp.h>

#include <array>

#include "engine/base/strings/base64.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"

namespace net {

namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "Digest realm="r", nonce="n", qop="auth"": the scheme, then name=value pairs, values quoted or tokens.
std::optional<HttpAuthChallenge> ParseChallenge(std::string_view line) {
  line = TrimSpaces(line);
  // A header that is only a scheme has no space: substr then takes the whole line as the scheme,
  // and the parameters stay empty.
  const size_t space = line.find(' ');
  HttpAuthChallenge challenge;
  challenge.scheme = base::ToLowerASCII(line.substr(0, space));
  if (challenge.scheme.empty()) return std::nullopt;
  std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  while (true) {
    rest = TrimSpaces(rest);
    while (!rest.empty() && rest.front() == ',') rest = TrimSpaces(rest.substr(1));
    if (rest.empty()) break;
    const size_t equals = rest.find('=');
    // Text without '=' cannot be a pair, so parsing stops and keeps what it has. "Negotiate abc"
    // gives the scheme "negotiate" and no parameters.
    if (equals == std::string_view::npos) break;
    std::string name = base::ToLowerASCII(TrimSpaces(rest.substr(0, equals)));
    rest = TrimSpaces(rest.substr(equals + 1));
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      // Starts after the opening quote and stops at the first unescaped closing one, so commas and
      // '=' inside quotes stay in the value.
      size_t i = 1;
      for (; i < rest.size() && rest[i] != '"'; ++i) {
        // Steps over the backslash and takes the next character as it is: a\"b is read as a"b. A
        // backslash at the very end has nothing to escape and is kept.
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        value += rest[i];
      }
      // Without a closing quote the value has taken the rest of the line, and nothing remains to
      // parse.
      rest = i < rest.size() ? rest.substr(i + 1) : std::string_view();
    } else {
      const size_t comma = rest.find(',');
      value = std::string(TrimSpaces(rest.substr(0, comma)));
      // The comma stays at the front of `rest`; the skip at the top of the loop removes it.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    }
    // A parameter given twice keeps its last value.
    challenge.params[std::move(name)] = std::move(value);
  }
  return challenge;
}

// SHA-256 is chosen by name without regard to case. An empty algorithm, as when the challenge
// names none, means MD5.
std::string HexDigest(std::string_view algorithm, std::string_view text) {
  const EVP_MD* md = base::EqualsCaseInsensitiveASCII(algorithm, "SHA-256") ? EVP_sha256() : EVP_md5();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, md, nullptr);
  return base::HexEncode(digest.data(), length);
}

std::string Param(const HttpAuthChallenge& challenge, const std::string& name) {
  auto it = challenge.params.find(name);
  return it == challenge.params.end() ? std::string() : it->second;
}

}  // namespace

std::string HttpAuthChallenge::realm() const { return Param(*this, "realm"); }

std::optional<HttpAuthChallenge> ChooseAuthChallenge(const HttpResponseHeaders& headers, bool is_proxy) {
  const std::string_view name = is_proxy ? "Proxy-Authenticate" : "WWW-Authenticate";
  for (const HttpResponseHeaders::Header& header : headers.headers()) {
    if (!base::EqualsCaseInsensitiveASCII(header.name, name)) continue;
    std::optional<HttpAuthChallenge> challenge = ParseChallenge(header.value);
    // Headers of other schemes, or with no scheme at all, are passed over, so a Negotiate header
    // ahead of a Basic one does not hide it.
    if (challenge && (challenge->scheme == "basic" || challenge->scheme == "digest")) return challenge;
  }
  return std::nullopt;
}

std::string AuthorizationFor(const HttpAuthChallenge& challenge, const AuthCredentials& credentials,
                             std::string_view method, std::string_view uri, std::string_view client_nonce) {
  if (challenge.scheme == "basic") {
    // Basic needs nothing from the challenge but its scheme; the username and password are joined
    // by a colon and encoded, not encrypted.
    return "Basic " + base::Base64Encode(credentials.username + ":" + credentials.password);
  }
  const std::string realm = challenge.realm();
  const std::string nonce = Param(challenge, "nonce");
  const std::string opaque = Param(challenge, "opaque");
  const std::string algorithm = Param(challenge, "algorithm");
  // "auth" when the server offers it; without qop the older form of the answer.
  const std::string qop_offer = Param(challenge, "qop");
  const bool qop_auth = qop_offer.find("auth") != std::string::npos;
  // The same text goes into the hash and into the header below. The two must agree, since the
  // server recomputes the hash from what the header says.
  const std::string nc = "00000001";
  const std::string ha1 = HexDigest(algorithm, credentials.username + ":" + realm + ":" + credentials.password);
  const std::string ha2 = HexDigest(algorithm, std::string(method) + ":" + std::string(uri));
  // The order of the parts is fixed by the scheme. With qop, the count, the client nonce and
  // "auth" are hashed between the nonce and ha2; without it, only ha1, the nonce and ha2 are.
  const std::string response =
      qop_auth ? HexDigest(algorithm, ha1 + ":" + nonce + ":" + nc + ":" + std::string(client_nonce) + ":auth:" + ha2)
               : HexDigest(algorithm, ha1 + ":" + nonce + ":" + ha2);
  std::string value = "Digest username=\"" + credentials.username + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
                      "\", uri=\"" + std::string(uri) + "\"";
  // Algorithm and opaque are echoed only if the challenge gave them a value.
  if (!algorithm.empty()) value += ", algorithm=" + algorithm;
  value += ", response=\"" + response + "\"";
  if (!opaque.empty()) value += ", opaque=\"" + opaque + "\"";
  if (qop_auth) value += ", qop=auth, nc=" + nc + ", cnonce=\"" + std::string(client_nonce) + "\"";
  return value;
}

std::string HttpAuthCache::Key(const std::string& origin, const HttpAuthChallenge& challenge) {
  // Newlines keep the parts apart, so the end of one cannot be read as the start of the next.
  // Scheme and realm are part of the key, so Basic and Digest credentials for one realm are
  // separate entries.
  return origin + '\n' + challenge.scheme + '\n' + challenge.realm();
}

std::optional<HttpAuthCache::Entry> HttpAuthCache::Lookup(const std::string& origin,
                                                          const HttpAuthChallenge& challenge) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = entries_.find(Key(origin, challenge));
  if (it == entries_.end()) return std::nullopt;
  // Returns a copy, which stays valid after the lock is released and the entry is replaced or
  // removed.
  return it->second;
}

void HttpAuthCache::Add(const std::string& origin, const HttpAuthChallenge& challenge,
                        const AuthCredentials& credentials) {
  std::lock_guard<std::mutex> hold(lock_);
  // Replaces the whole entry for the key, so the stored challenge, with its nonce, is the one from
  // the latest Add.
  entries_[Key(origin, challenge)] = Entry{credentials, challenge};
}

void HttpAuthCache::Remove(const std::string& origin, const HttpAuthChallenge& challenge) {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.erase(Key(origin, challenge));
}

void HttpAuthCache::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
}

}  // namespace net
