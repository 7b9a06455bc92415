#pragma once

// SHA-256 digests.
//
//   std::string digest = crypto::SHA256HashString(text);   // 32 raw bytes
//
//   crypto::SHA256Hasher hasher;
//   hasher.Update(first_block);
//   hasher.Update(second_block);
//   std::array<uint8_t, crypto::kSHA256Length> digest = hasher.Finish();

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace crypto {

inline constexpr size_t kSHA256Length = 32;

std::array<uint8_t, kSHA256Length> SHA256Hash(std::span<const uint8_t> input);
// The digest of `input` as a string of 32 raw bytes.
std::string SHA256HashString(std::string_view input);

// Hashes input that arrives in pieces; the digest equals the one-shot digest of the pieces joined.
class SHA256Hasher {
 public:
  SHA256Hasher();
  SHA256Hasher(const SHA256Hasher&) = delete;
  SHA256Hasher& operator=(const SHA256Hasher&) = delete;
  ~SHA256Hasher();

  void Update(std::span<const uint8_t> input);
  void Update(std::string_view input);
  // Ends the hash. CHECKs that it is called once and that no Update follows it.
  std::array<uint8_t, kSHA256Length> Finish();

 private:
  evp_md_ctx_st* context_;
  bool finished_ = false;
};

}  // namespace crypto
