/*
 * Hashes an entry's bytes in order, one block at a time, and compares each finished digest with
 * the record's entry for that block. OnBytesRead() cuts incoming spans at block ends, and
 * FinishBlock() closes a block both there and from OnReadingDone(). At the end of reading, the
 * window gives the file position where the stream stopped, from which HashTailFromFile() completes
 * the open block. A mismatch is fatal, so a caller never gets a failure back.
 */
#include "src/archive/archive_integrity_validator.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/task/scoped_blocking_call.h"

namespace archive {
namespace {

// An empty digest list gives -1, so at block 0 the first byte given is already past the record.
int32_t LastBlockIndex(const IntegrityRecord& record) {
  CHECK_LE(record.block_digests.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(record.block_digests.size()) - 1;
}

}  // namespace

// `last_block_` is computed from the member `record_`, as the parameter has been moved from by
// then; this relies on `record_` being declared before it.
ArchiveIntegrityValidator::ArchiveIntegrityValidator(IntegrityRecord record, base::File file)
    : file_(std::move(file)), record_(std::move(record)), last_block_(LastBlockIndex(record_)) {
  CHECK(record_.kind == DigestKind::kSha256) << "block validation needs a SHA-256 integrity record";
  CHECK_GT(record_.block_size, 0u);
}

ArchiveIntegrityValidator::~ArchiveIntegrityValidator() = default;

void ArchiveIntegrityValidator::SetReadWindow(uint64_t window_start, uint64_t bytes_before_window,
                                              uint64_t window_end) {
  window_start_ = window_start;
  bytes_before_window_ = bytes_before_window;
  window_end_ = window_end;
  window_set_ = true;
}

// Moves only the index: a partly hashed block stays open, so call this at a block boundary.
void ArchiveIntegrityValidator::StartAtBlock(int32_t block_index) { current_block_ = block_index; }

void ArchiveIntegrityValidator::OnBytesRead(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  CHECK(!done_) << "archive bytes given after the end of reading";
  size_t position = 0;
  while (position < bytes.size()) {
    if (current_block_ > last_block_) {
      LOG(FATAL) << "archive entry holds more data than its integrity record covers (block " << current_block_ << ")";
    }
    if (!hasher_) {
      hasher_.emplace();
      bytes_in_block_ = 0;
    }
    // With 4096-byte blocks and 4000 bytes in, a 200-byte span gives 96 to this block and 104 to
    // the next.
    const uint64_t room = record_.block_size - bytes_in_block_;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(bytes.size() - position, room));
    hasher_->Update(bytes.subspan(position, count));
    bytes_in_block_ += count;
    total_bytes_ += count;
    if (bytes_in_block_ == record_.block_size) {
      const int32_t block = current_block_;
      if (!FinishBlock()) LOG(FATAL) << "archive entry block " << block << " does not match its integrity record";
    }
    position += count;
  }
}

void ArchiveIntegrityValidator::OnReadingDone() {
  // Set before FinishBlock(), which reads the tail only once reading is done.
  done_ = true;
  const int32_t block = current_block_;
  if (!FinishBlock()) LOG(FATAL) << "archive entry block " << block << " does not match its integrity record";
}

bool ArchiveIntegrityValidator::FinishBlock() {
  // At the end, an untouched block that the record still lists is checked too, with its bytes read
  // from the file.
  if (bytes_in_block_ == 0) {
    if (!done_) return true;
    if (current_block_ > last_block_) return true;
  }
  if (!hasher_) hasher_.emplace();

  if (done_) {
    const uint64_t delivered = total_bytes_ - bytes_before_window_;
    // Without a window (or with more bytes than it holds) there is no telling where the tail lies; guessing
    // would check the wrong bytes.
    if (total_bytes_ > 0 && !window_set_) LOG(FATAL) << "archive block validation ended without a read window";
    if (total_bytes_ < bytes_before_window_ || window_start_ > window_end_ || delivered > window_end_ - window_start_) {
      LOG(FATAL) << "archive stream delivered more bytes than its read window holds";
    }
    // Given 1500 bytes, 1000 of them before a window of 5000 to 9000, the tail starts at 5500; a
    // 4096-byte block holding 1500 then needs 2596 more.
    if (delivered != window_end_ - window_start_) {
      const uint64_t position = window_start_ + delivered;
      HashTailFromFile(position, std::min<uint64_t>(record_.block_size - bytes_in_block_, window_end_ - position));
    }
  }

  const std::array<uint8_t, crypto::kSHA256Length> digest = hasher_->Finish();
  hasher_.reset();
  bytes_in_block_ = 0;
  if (current_block_ < 0 || current_block_ > last_block_) return false;
  // The comparison is exact, so recorded digests must use the letter case HexEncode() produces.
  if (base::HexEncode(digest.data(), digest.size()) != record_.block_digests[current_block_]) return false;
  ++current_block_;
  return true;
}

// Needs an open `hasher_`; leaves the byte counters alone.
void ArchiveIntegrityValidator::HashTailFromFile(uint64_t position, uint64_t length) {
  if (length == 0) return;
  if (!file_.IsValid()) LOG(FATAL) << "cannot read the rest of an archive block: no file";
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  std::array<char, 64 * 1024> chunk;
  while (length > 0) {
    const int want = static_cast<int>(std::min<uint64_t>(length, chunk.size()));
    if (position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
        file_.Read(static_cast<int64_t>(position), chunk.data(), want) != want) {
      LOG(FATAL) << "cannot read the rest of an archive block at " << position;
    }
    hasher_->Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), want));
    position += want;
    length -= want;
  }
}

}  // namespace archive
