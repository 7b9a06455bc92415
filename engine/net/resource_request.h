#pragma once

// What a loader is asked to fetch.

#include <string>

#include "engine/net/http_request_headers.h"
#include "engine/net/url.h"

namespace net {

struct ResourceRequest {
  std::string method = "GET";
  Url url;
  HttpRequestHeaders headers;
};

}  // namespace net
