#pragma once

// What the index says about one node of an archive.

#include <cstdint>
#include <optional>

#include "src/archive/integrity_record.h"

namespace archive {

enum class EntryKind : int32_t {
  kFile = 1,
  kDirectory = 2,
  kLink = 3,
};

struct EntryInfo {
  // The content lies in the unpacked folder beside the archive; `offset` is then 0.
  bool unpacked = false;
  bool executable = false;
  uint32_t size = 0;
  // Absolute position of the content in the archive file (header size plus the entry's data position).
  uint64_t offset = 0;
  // Read only from archives whose header was checked against the build's record.
  std::optional<IntegrityRecord> integrity;
};

struct EntryStat : EntryInfo {
  // Stays kFile for a file: only links and directories change it.
  EntryKind kind = EntryKind::kFile;
};

}  // namespace archive
