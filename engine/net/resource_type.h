#pragma once

// What a load is for, as the engine numbers it in each request it makes. The values are fixed: scripts name
// them through the web-request filters, which pass them on as plain numbers. The engine here makes loads of
// kMainFrame, kSubFrame, kScript, kWorker, kFetch and kWebSocket; a request that says nothing is kOther.

#include <cstdint>

namespace net {

enum class ResourceType : uint8_t {
  kMainFrame = 0,
  kSubFrame = 1,
  kStylesheet = 2,
  kScript = 3,
  kImage = 4,
  kFont = 5,
  kObject = 6,
  kMedia = 7,
  kWorker = 8,
  kFetch = 9,
  kBeacon = 10,
  kWebSocket = 11,
  // The catch-all, which no filter selects.
  kOther = 14,
};

}  // namespace net
