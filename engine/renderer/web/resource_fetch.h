#pragma once

// One request of a frame's scripts or elements and its answer, as the frame's client carries them to the
// frame's URL-loader factory and back. Headers are (name, value) pairs in their order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/net/url.h"

namespace web {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ResourceFetchRequest {
  std::string method = "GET";
  net::Url url;
  HeaderList headers;
  std::vector<uint8_t> body;
  // The caller waits for the answer (a synchronous XMLHttpRequest): the client answers before it returns.
  bool synchronous = false;
};

struct ResourceFetchResponse {
  // A net error; status, headers and body mean something only with net::OK.
  int net_error = 0;
  int status = 0;
  std::string status_text;
  HeaderList headers;
  // Where the request ended, after its redirects.
  net::Url url;
  std::vector<uint8_t> body;
};

using ResourceFetchCallback = base::OnceCallback<void(ResourceFetchResponse)>;

}  // namespace web
