#pragma once

// What a loader is asked to fetch.

#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/resource_request_body.h"
#include "engine/net/url.h"

namespace net {

struct ResourceRequest {
  std::string method = "GET";
  Url url;
  Url referrer;
  HttpRequestHeaders headers;
  // Null for a request without a body.
  scoped_refptr<ResourceRequestBody> request_body;
};

}  // namespace net
