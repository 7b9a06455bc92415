/*
 * Decides from scheme and host alone whether a URL may receive reports, using libcurl's own URL
 * parser. A URL that does not parse or has no host is refused; https passes for any other host,
 * and http passes only when the host is a loopback one.
 */
#include "engine/crash/upload_url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/base/strings/string_util.h"

namespace crash {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// curl_url_get hands its string over to the caller, who must release it with curl_free.
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// The part as the uploader's HTTP client reads it, so that the check and the connection agree on the host.
std::string UrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::string();
  std::unique_ptr<char, CurlStringDeleter> owned(text);
  return std::string(text);
}

bool IsLoopbackHost(const std::string& host) {
  // libcurl keeps the brackets around an IPv6 host, so the literal is compared with them.
  if (base::EqualsCaseInsensitiveASCII(host, "localhost") || host == "[::1]") return true;
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool IsUploadUrlAllowed(std::string_view url) {
  std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return false;
  const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
  const std::string host = UrlPart(parsed.get(), CURLUPART_HOST);
  if (host.empty()) return false;
  if (base::EqualsCaseInsensitiveASCII(scheme, "https")) return true;
  return base::EqualsCaseInsensitiveASCII(scheme, "http") && IsLoopbackHost(host);
}

}  // namespace crash
