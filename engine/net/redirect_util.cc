/*
 * Carries a redirect in two steps: the first works out the new request values without touching the
 * request, the second writes them into it when the redirect is followed.
 */
#include "engine/net/redirect_util.h"

namespace net {

RedirectInfo ComputeRedirectInfo(const ResourceRequest& request, int status_code, const Url& new_url) {
  RedirectInfo info;
  info.status_code = status_code;
  info.new_url = new_url;
  info.new_method = request.method;
  if ((status_code == 303 && request.method != "HEAD") ||
      ((status_code == 301 || status_code == 302) && request.method == "POST")) {
    info.new_method = "GET";
  }
  // A request for /x#top redirected to /y ends up at /y#top, while a target of /y#end keeps its
  // own fragment.
  if (info.new_url.is_valid() && !info.new_url.has_ref() && request.url.has_ref()) {
    info.new_url = Url(info.new_url.spec() + "#" + request.url.ref());
  }
  info.new_site_for_cookies = SiteForCookies::FromUrl(info.new_url);
  info.new_referrer = request.referrer.is_valid() ? request.referrer.spec() : std::string();
  return info;
}

bool UpdateRequestForRedirect(const RedirectInfo& info, const std::vector<std::string>& removed_headers,
                              const HttpRequestHeaders& modified_headers, ResourceRequest* request) {
  request->url = info.new_url;
  // Taken before the method is overwritten below; a GET answered with 303 stays a GET and so
  // counts as unchanged.
  const bool drop_body = info.new_method != request->method;
  if (drop_body) {
    request->method = info.new_method;
    request->request_body = nullptr;
    for (const char* name : {"Content-Type", "Content-Length", "Content-Encoding", "Content-Language"}) {
      request->headers.RemoveHeader(name);
    }
  }
  // Removals come before modifications, so a header named in both ends up with its modified value.
  for (const std::string& name : removed_headers) request->headers.RemoveHeader(name);
  for (const HttpRequestHeaders::Header& header : modified_headers.headers()) {
    request->headers.SetHeader(header.name, header.value);
  }
  if (!info.new_referrer.empty()) request->referrer = Url(info.new_referrer);
  return drop_body;
}

}  // namespace net
