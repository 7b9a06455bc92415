#pragma once

// What a loader is asked to fetch.

#include <cstdint>
#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/resource_request_body.h"
#include "engine/net/resource_type.h"
#include "engine/net/url.h"

namespace net {

struct ResourceRequest {
  std::string method = "GET";
  Url url;
  Url referrer;
  HttpRequestHeaders headers;
  // Null for a request without a body.
  scoped_refptr<ResourceRequestBody> request_body;
  // Set by the engine for each load it makes.
  ResourceType resource_type = ResourceType::kOther;
  // 0 (lowest) to 5 (highest); the engine's loads ask 3.
  int32_t priority = 3;
  // Bits of the engine's load flags; 0x400: the load may go ahead of throttled ones.
  int32_t load_flags = 0;
};

}  // namespace net
