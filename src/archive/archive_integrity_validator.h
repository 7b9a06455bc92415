#pragma once

// Checks the bytes of a packed archive entry block by block while they are streamed to a reader.
//
//   ArchiveIntegrityValidator validator(*entry.integrity, archive_file.Duplicate());
//   validator.StartAtBlock(first_block);               // when a range starts inside the entry
//   validator.OnBytesRead(bytes_from_block_start_to_range);
//   validator.SetReadWindow(range_start, bytes_given_so_far, entry_end);
//   validator.OnBytesRead(chunk); ...                  // as the stream delivers
//   validator.OnReadingDone();                         // before the stream reports success
//
// Each block is hashed whole and compared with the record once its last byte is in; OnReadingDone() reads the
// rest of the last block touched from the file itself, so that a stream ending inside a block still has that
// block checked. Any mismatch, any byte beyond the blocks the record lists and any failed read stops the
// process: the archive was changed after it was packed.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/base/files/file.h"
#include "engine/base/sha256.h"
#include "src/archive/integrity_record.h"

namespace archive {

class ArchiveIntegrityValidator {
 public:
  // `file` is an open file on the archive (or unpacked) file, used only to read the tail of the last block.
  ArchiveIntegrityValidator(IntegrityRecord record, base::File file);
  ArchiveIntegrityValidator(const ArchiveIntegrityValidator&) = delete;
  ArchiveIntegrityValidator& operator=(const ArchiveIntegrityValidator&) = delete;
  virtual ~ArchiveIntegrityValidator();

  // `window_start`: file position of the first byte the stream delivers from now on; `bytes_before_window`: how
  // many bytes this validator was given before; `window_end`: file position just after the entry's last byte.
  // Must be set before OnReadingDone() whenever bytes were given.
  void SetReadWindow(uint64_t window_start, uint64_t bytes_before_window, uint64_t window_end);
  // The next bytes are the start of block `block_index`.
  void StartAtBlock(int32_t block_index);

  virtual void OnBytesRead(std::span<const uint8_t> bytes);
  // Ends the stream: checks the block it ended in, reading its tail from the file when the stream stopped early.
  virtual void OnReadingDone();

 private:
  // Whether the block at `current_block_` matched; advances to the next block when it did.
  bool FinishBlock();
  void HashTailFromFile(uint64_t position, uint64_t length);

  base::File file_;
  const IntegrityRecord record_;
  uint64_t window_start_ = 0;
  uint64_t bytes_before_window_ = 0;
  uint64_t window_end_ = 0;
  bool window_set_ = false;
  bool done_ = false;
  int32_t current_block_ = 0;
  const int32_t last_block_;
  uint64_t bytes_in_block_ = 0;
  uint64_t total_bytes_ = 0;
  std::optional<crypto::SHA256Hasher> hasher_;
};

}  // namespace archive
