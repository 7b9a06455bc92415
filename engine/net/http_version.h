/*
 * Holds an HTTP version as two numbers, 0.0 until set.
 */
#pragma once

#include <cstdint>

namespace net {

struct HttpVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
};

}  // namespace net
