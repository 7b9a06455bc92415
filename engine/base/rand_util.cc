#include "engine/base/rand_util.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "engine/base/logging.h"

namespace base {

void RandBytes(void* output, size_t length) {
  auto* bytes = static_cast<unsigned char*>(output);
  while (length > 0) {
    // RAND_bytes takes an int count.
    const size_t chunk = std::min<size_t>(length, INT_MAX);
    CHECK_EQ(RAND_bytes(bytes, static_cast<int>(chunk)), 1) << "the random generator failed";
    bytes += chunk;
    length -= chunk;
  }
}

void RandBytes(std::span<uint8_t> output) { RandBytes(output.data(), output.size()); }

uint64_t RandUint64() {
  uint64_t value;
  RandBytes(&value, sizeof(value));
  return value;
}

uint64_t RandGenerator(uint64_t range) {
  CHECK_GT(range, 0u);
  // Values below 2^64 mod range would make the low results more likely; drawing again removes the bias.
  const uint64_t biased_below = (0 - range) % range;
  uint64_t value;
  do {
    value = RandUint64();
  } while (value < biased_below);
  return value % range;
}

int RandInt(int min, int max) {
  CHECK_LE(min, max);
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
  return static_cast<int>(min + static_cast<int64_t>(RandGenerator(range)));
}

}  // namespace base
