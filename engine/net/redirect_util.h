#pragma once

// How a request changes when a response redirects it, for every loader that follows redirects itself.
//
//   net::RedirectInfo info = net::ComputeRedirectInfo(request, 303, request.url.Resolve(location));
//   client->OnReceiveRedirect(info, head);
//   ... FollowRedirect(removed, modified):
//   net::UpdateRequestForRedirect(info, removed, modified, &request);

#include <string>
#include <vector>

#include "engine/net/http_request_headers.h"
#include "engine/net/redirect_info.h"
#include "engine/net/resource_request.h"
#include "engine/net/url.h"

namespace net {

// The redirect of `request` by a response with `status_code` to `new_url` (already resolved against the request's
// URL): 303 makes anything but HEAD a GET, and so do 301 and 302 a POST, as every client does it; 307 and 308
// keep the method. The request's fragment goes along when `new_url` has none.
RedirectInfo ComputeRedirectInfo(const ResourceRequest& request, int status_code, const Url& new_url);

// Applies `info` to `request`: its URL, method and referrer, then the follower's header changes. A request whose
// method changed leaves its body and the headers that described the body behind. True when the body was dropped.
bool UpdateRequestForRedirect(const RedirectInfo& info, const std::vector<std::string>& removed_headers,
                              const HttpRequestHeaders& modified_headers, ResourceRequest* request);

}  // namespace net
