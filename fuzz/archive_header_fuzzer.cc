// libFuzzer target: an archive file image through the header and index parser and the index queries
// (build and run as fuzz/CMakeLists.txt says; archive_index.dict is its dictionary).
//
// Integrity records are not required here: with them required a malformed record stops the process on purpose.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_header.h"
#include "src/archive/archive_index.h"

namespace {

// Visits a bounded number of nodes so that a wide index cannot make one input slow.
void Walk(const archive::ArchiveIndex& index, const std::string& path, int depth, int* budget) {
  if (--*budget < 0 || depth > 8) return;
  archive::EntryStat stat;
  index.StatEntry(path, &stat);
  archive::EntryInfo entry;
  index.FindFile(path, &entry);
  std::string target;
  index.ResolveLink(path, &target);
  std::vector<std::string> names;
  if (!index.ListDirectory(path, &names)) return;
  for (const std::string& name : names) Walk(index, path.empty() ? name : path + "/" + name, depth + 1, budget);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logging::SetMinLogLevel(logging::LOGGING_FATAL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  if (image.size() < archive::kSizeRecordLength) return 0;
  const std::optional<uint32_t> index_record_length = archive::ParseSizeRecord(image.first(archive::kSizeRecordLength));
  if (!index_record_length || !archive::IndexRecordFitsFile(*index_record_length, static_cast<int64_t>(image.size()))) {
    return 0;
  }
  const std::optional<std::string> text =
      archive::ParseIndexRecord(image.subspan(archive::kSizeRecordLength, *index_record_length));
  if (!text) return 0;
  std::optional<base::Value::Dict> root = archive::ParseIndexText(*text);
  if (!root) return 0;

  const archive::ArchiveIndex index(std::move(*root), *index_record_length + archive::kSizeRecordLength,
                                    /*integrity_required=*/false);
  int budget = 256;
  Walk(index, "", 0, &budget);
  // Paths that exercise the separator rules and links from the root.
  for (const char* path : {"/", "a", "a/b", "a//b", "\\a\\b", "a/", "l/z", "x/y/z"}) {
    archive::EntryInfo entry;
    index.FindFile(path, &entry);
  }
  return 0;
}
