#pragma once

// Says why a request is made, for the record of what the application sends over the network.

#include <cstdint>

namespace net {

struct TrafficAnnotation {
  int32_t unique_id_hash_code = 0;
};

}  // namespace net
