/*
 * Hashes bytes to hexadecimal SHA-256 and stops the process when the result differs from a
 * record's whole digest; the text overloads forward to the span ones, and block digests play no
 * part here.
 */
#include "src/archive/integrity_record.h"

#include <array>

#include "engine/base/logging.h"
#include "engine/base/sha256.h"
#include "engine/base/strings/string_number_conversions.h"

namespace archive {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  const std::array<uint8_t, crypto::kSHA256Length> digest = crypto::SHA256Hash(bytes);
  return base::HexEncode(digest.data(), digest.size());
}

std::string Sha256Hex(std::string_view bytes) {
  return Sha256Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void VerifyContentOrAbort(std::span<const uint8_t> bytes, const IntegrityRecord& record) {
  // Tested before hashing, so a kNone record is fatal rather than a way to skip the check.
  if (record.kind != DigestKind::kSha256) LOG(FATAL) << "archive integrity record names an unsupported algorithm";
  // HexEncode writes lower case, so a record written in upper case never matches: the format says lower case.
  const std::string computed = Sha256Hex(bytes);
  // The texts must be equal in full: 32 digest bytes give 64 characters, so a shortened digest
  // fails too.
  if (computed != record.whole_digest) {
    LOG(FATAL) << "archive content does not match its integrity record: expected " << record.whole_digest
               << ", computed " << computed;
  }
}

void VerifyContentOrAbort(std::string_view bytes, const IntegrityRecord& record) {
  VerifyContentOrAbort(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), record);
}

}  // namespace archive
