#pragma once

// Which archives must match an index digest fixed when the executable was built, and where the digests are.
//
// With the archive-header-integrity fuse on, an archive that has a key path must have an expected record under
// that key; its index text is then checked before use, and from then on every packed entry of that archive must
// carry an integrity record. An archive without a key path is not checked.
//
// The key path of an archive is its path relative to the resources folder beside the executable
// ("<executable's directory>/resources/app.pelk" has the key "app.pelk"). The expected digests come from the
// build option KESTRANE_ARCHIVE_HEADER_HASHES ("<key path>=<SHA-256 of the index text>;..."), which tools/pelk-pack.js
// prints for every archive it writes.

#include <functional>
#include <optional>
#include <string>

#include "engine/base/files/file_path.h"
#include "src/archive/integrity_record.h"

namespace archive {

struct HeaderIntegrityCheck {
  // The archive-header-integrity fuse.
  bool fuse_on = false;
  // The key under which the expected record of the archive at a path is kept; nullopt: the archive is not checked.
  std::function<std::optional<std::string>(const base::FilePath& archive_path)> key_path_for;
  // The expected record of the index text for a key path; nullopt when the build recorded none.
  std::function<std::optional<IntegrityRecord>(const std::string& key_path)> expected_record_for;

  // The fuse, key paths and digests of this build.
  static HeaderIntegrityCheck ForThisBuild();
};

// The key path of the archive at `archive_path` (see above); nullopt outside the resources folder.
std::optional<std::string> ArchiveIntegrityKeyPath(const base::FilePath& archive_path);

// The digest recorded at build time for `key_path`.
std::optional<IntegrityRecord> BuiltInHeaderRecord(const std::string& key_path);

}  // namespace archive
