#pragma once

// The start of a response, sent to the client before the body.

#include <cstdint>
#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"
#include "engine/net/http_response_headers.h"

namespace net {

struct UrlResponseHead {
  base::TimeTicks request_start;
  base::TimeTicks response_start;
  // May be shared with the code that made the loader.
  scoped_refptr<HttpResponseHeaders> headers;
  std::string mime_type;
  // The body's character encoding when the response names one ("utf-8"); empty otherwise.
  std::string charset;
  // -1 when unknown.
  int64_t content_length = -1;
  // The MIME type came from the body's bytes, not from the resource's name.
  bool did_mime_sniff = false;
  // The peer the response came from, "127.0.0.1:8080" ("[::1]:8080" for IPv6); empty when not from a socket.
  std::string remote_address;
};

}  // namespace net
