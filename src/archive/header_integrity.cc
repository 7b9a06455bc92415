#include "src/archive/header_integrity.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "build_fuses.h"
#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"

namespace archive {
namespace {

struct HeaderHash {
  std::string_view key_path;
  std::string_view sha256;
};

// Generated from KESTRANE_ARCHIVE_HEADER_HASHES by src/archive/CMakeLists.txt. The sentinel keeps the array
// non-empty when no archive is recorded.
constexpr HeaderHash kHeaderHashes[] = {
#include "archive_header_hashes.inc"
    {"", ""},
};

#if KESTRANE_WITH_TEST_CONTROLS
// Test builds only: with this variable set, the fuse counts as on and the digests are the variable's
// "<key path>=<digest>;..." items, so that the checks of a fuse-on build run in the tests without a second build.
constexpr char kTestHeaderHashesVariable[] = "KESTRANE_TEST_ARCHIVE_HEADER_HASHES";

std::optional<IntegrityRecord> TestHeaderRecord(const std::string& hashes, const std::string& key_path) {
  size_t start = 0;
  while (start <= hashes.size()) {
    size_t end = hashes.find(';', start);
    if (end == std::string::npos) end = hashes.size();
    const std::string item = hashes.substr(start, end - start);
    const size_t equals = item.find('=');
    if (equals != std::string::npos && item.substr(0, equals) == key_path) {
      IntegrityRecord record;
      record.kind = DigestKind::kSha256;
      record.whole_digest = item.substr(equals + 1);
      return record;
    }
    start = end + 1;
  }
  return std::nullopt;
}
#endif

}  // namespace

HeaderIntegrityCheck HeaderIntegrityCheck::ForThisBuild() {
  HeaderIntegrityCheck check;
  check.fuse_on = fuses::kArchiveHeaderIntegrity;
  check.key_path_for = ArchiveIntegrityKeyPath;
  check.expected_record_for = BuiltInHeaderRecord;
#if KESTRANE_WITH_TEST_CONTROLS
  if (const char* hashes = std::getenv(kTestHeaderHashesVariable)) {
    check.fuse_on = true;
    check.expected_record_for = [hashes = std::string(hashes)](const std::string& key_path) {
      return TestHeaderRecord(hashes, key_path);
    };
  }
#endif
  return check;
}

std::optional<std::string> ArchiveIntegrityKeyPath(const base::FilePath& archive_path) {
  base::FilePath executable_dir;
  if (!base::PathService::Get(base::DIR_EXE, &executable_dir)) return std::nullopt;
  base::FilePath key_path;
  if (!executable_dir.Append("resources").AppendRelativePath(archive_path, &key_path)) return std::nullopt;
  return key_path.AsUTF8Unsafe();
}

std::optional<IntegrityRecord> BuiltInHeaderRecord(const std::string& key_path) {
  if (key_path.empty()) return std::nullopt;
  for (const HeaderHash& hash : kHeaderHashes) {
    if (hash.key_path != key_path) continue;
    IntegrityRecord record;
    record.kind = DigestKind::kSha256;
    record.whole_digest = std::string(hash.sha256);
    return record;
  }
  return std::nullopt;
}

}  // namespace archive
