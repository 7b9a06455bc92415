#pragma once

// What an archive records about the bytes of an entry (or of its own index), and the whole-content check.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

enum class DigestKind : int32_t {
  kSha256 = 0,
  kNone = 1,
};

struct IntegrityRecord {
  DigestKind kind = DigestKind::kSha256;
  // SHA-256 of the whole content, lower-case hexadecimal.
  std::string whole_digest;
  uint32_t block_size = 0;
  // SHA-256 of each block of `block_size` bytes (the last one shorter), lower-case hexadecimal, in order.
  std::vector<std::string> block_digests;
};

// The lower-case hexadecimal SHA-256 of `bytes`.
std::string Sha256Hex(std::span<const uint8_t> bytes);
std::string Sha256Hex(std::string_view bytes);

// Returns only when `bytes` hash to `record.whole_digest`. A mismatch, or a record of any algorithm but SHA-256,
// means the archive was changed after it was packed: the process stops with a fatal log, because no caller can
// do anything safe with such content.
void VerifyContentOrAbort(std::span<const uint8_t> bytes, const IntegrityRecord& record);
void VerifyContentOrAbort(std::string_view bytes, const IntegrityRecord& record);

}  // namespace archive
