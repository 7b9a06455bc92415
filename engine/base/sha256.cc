/*
 * Hashes bytes with SHA-256 through OpenSSL's EVP digest interface. The one-shot functions create
 * a SHA256Hasher, feed it once and finish it, so both ways of hashing share one path. A hasher
 * owns its EVP context from construction to destruction, takes its updates in order and gives its
 * digest once. Each OpenSSL result is CHECKed, so a failure does not come back as a digest.
 */
#include "engine/base/sha256.h"

#include <openssl/evp.h>

#include "engine/base/logging.h"

namespace crypto {

std::array<uint8_t, kSHA256Length> SHA256Hash(std::span<const uint8_t> input) {
  SHA256Hasher hasher;
  hasher.Update(input);
  return hasher.Finish();
}

std::string SHA256HashString(std::string_view input) {
  const std::array<uint8_t, kSHA256Length> digest =
      SHA256Hash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
  return std::string(digest.begin(), digest.end());
}

SHA256Hasher::SHA256Hasher() : context_(EVP_MD_CTX_new()) {
  CHECK(context_) << "out of memory for a digest context";
  CHECK_EQ(EVP_DigestInit_ex(context_, EVP_sha256(), nullptr), 1);
}

SHA256Hasher::~SHA256Hasher() { EVP_MD_CTX_free(context_); }

void SHA256Hasher::Update(std::span<const uint8_t> input) {
  CHECK(!finished_) << "SHA-256 updated after Finish";
  // An empty span may hold a null pointer, so it is not passed on; the digest is the same without
  // it.
  if (input.empty()) return;
  CHECK_EQ(EVP_DigestUpdate(context_, input.data(), input.size()), 1);
}

void SHA256Hasher::Update(std::string_view input) {
  Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
}

std::array<uint8_t, kSHA256Length> SHA256Hasher::Finish() {
  CHECK(!finished_) << "SHA-256 finished twice";
  finished_ = true;
  std::array<uint8_t, kSHA256Length> digest;
  unsigned int length = 0;
  CHECK_EQ(EVP_DigestFinal_ex(context_, digest.data(), &length), 1);
  CHECK_EQ(length, kSHA256Length);
  return digest;
}

}  // namespace crypto
