#pragma once

// The two records at the start of an archive file, parsed from bytes already read. Nothing here logs or reads
// the disk, so the archive reader and the fuzz target share it.
//
//   offset 0      size record: payload length 4, then H (unsigned 32-bit)
//   offset 8      index record of H bytes: payload length H - 4, then the index text as a record string
//                 (32-bit length L, L bytes of JSON, zero padding to a multiple of 4)
//   offset 8 + H  data area

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/values/values.h"

namespace archive {

inline constexpr size_t kSizeRecordLength = 8;

// H, the length of the index record, from the first kSizeRecordLength bytes of the file.
std::optional<uint32_t> ParseSizeRecord(std::span<const uint8_t> bytes);

// Whether an index record of `index_record_length` bytes can follow the size record in a file of `file_length`
// bytes. The length comes from the file itself, so it is checked against the file before anything of that size
// is allocated; the start of the data area (H + 8) must also fit in 32 bits.
bool IndexRecordFitsFile(uint32_t index_record_length, int64_t file_length);

// The index text held by the index record.
std::optional<std::string> ParseIndexRecord(std::span<const uint8_t> bytes);

// The root directory of the index: the text must be JSON (comments, a byte-order mark and trailing commas are
// tolerated, nesting is limited) whose top level is an object.
std::optional<base::Value::Dict> ParseIndexText(std::string_view text);

// The path of the first entry in the index's tree that is named "." or "..", if any. Such a name would make a
// path inside the archive mean a different entry once the path is normalised, or a place outside the archive.
std::optional<std::string> FindDotEntry(const base::Value::Dict& root);

}  // namespace archive
