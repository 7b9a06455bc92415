#pragma once

// How a load ended: a network error code (net::OK on success) and the byte counts.

#include <cstdint>

#include "engine/net/net_errors.h"

namespace net {

struct UrlLoaderCompletionStatus {
  UrlLoaderCompletionStatus() = default;
  explicit UrlLoaderCompletionStatus(int error_code) : error_code(error_code) {}

  int error_code = OK;
  int64_t encoded_data_length = 0;
  int64_t encoded_body_length = 0;
  int64_t decoded_body_length = 0;
};

}  // namespace net
