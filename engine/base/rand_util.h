#pragma once

// Random numbers from the operating system's cryptographically secure generator (through OpenSSL). Suitable
// for tokens, identifiers and salts.

#include <cstddef>
#include <cstdint>
#include <span>

namespace base {

// Fills the buffer. CHECKs that the generator worked: a process without randomness must not hand out tokens.
void RandBytes(void* output, size_t length);
void RandBytes(std::span<uint8_t> output);

uint64_t RandUint64();

// Uniform over [0, range), without modulo bias. CHECKs that `range` is not 0.
uint64_t RandGenerator(uint64_t range);

// Uniform over [min, max], both included, without modulo bias. CHECKs min <= max.
int RandInt(int min, int max);

}  // namespace base
