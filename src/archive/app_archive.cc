/*
 * Opens one archive file, loads its index, answers path queries from that index and gives entries
 * a path on disk. The constructor opens the file; Open() then has ReadIndex() take the size
 * record, the index record, the digest check where one applies, the JSON parse and the check for
 * dot names, in that order. Only if all of them pass is index_ filled, and until then queries and
 * extraction return false. Temporary copies are kept in a map under extraction_lock_, so a path
 * extracted twice gets the same copy.
 */
#include "src/archive/app_archive.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_header.h"

namespace archive {
namespace {

base::Unexpected<OpenError> Failure(OpenError::Kind kind, const std::ostringstream& reason) {
  return base::Unexpected(OpenError{kind, reason.str()});
}

// Reads exactly `out.size()` bytes at `offset`, or says why it could not.
base::Expected<void, OpenError> ReadHeaderBytes(base::File& file, const base::FilePath& path, int64_t offset,
                                                std::span<uint8_t> out, const char* what) {
  const int got = file.Read(offset, reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()));
  if (got >= 0 && static_cast<size_t>(got) == out.size()) return {};
  // Saved first, because building the message below may itself change errno.
  const int read_errno = errno;
  std::ostringstream reason;
  reason << "cannot read the " << what << " of the archive " << path;
  // The end is the offset plus the bytes got: an index read at offset 8 that gets 20 bytes reports
  // 28.
  if (got < 0) {
    reason << ": " << std::strerror(read_errno) << " (" << read_errno << ")";
  } else {
    // A short read is no failed call: errno still holds whatever an earlier call left there.
    reason << ": the file ends after " << offset + got << " bytes";
  }
  return Failure(OpenError::Kind::kDamagedHeader, reason);
}

}  // namespace

AppArchive::AppArchive(const base::FilePath& path) : path_(path) {
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  // A failed open is not reported here; file_ keeps the error until ReadIndex() turns it into a
  // reason.
  file_.Initialize(path_, base::File::FLAG_OPEN | base::File::FLAG_READ);
  // On Linux the run-time descriptor is the file's own: the file stays its only owner and closes it once.
  if (file_.IsValid()) descriptor_ = file_.GetPlatformFile();
}

AppArchive::~AppArchive() {
  // The temporary copies go with the archive.
  extracted_.clear();
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  file_.Close();
}

base::Expected<void, OpenError> AppArchive::Open() { return Open(HeaderIntegrityCheck::ForThisBuild()); }

base::Expected<void, OpenError> AppArchive::Open(const HeaderIntegrityCheck& check) {
  CHECK(!opened_) << "archive " << path_ << " opened twice";
  // Set before reading, so a failed open counts as well: another try needs a new object.
  opened_ = true;

  base::Expected<ArchiveIndex, OpenError> index = ReadIndex(check);
  if (!index) {
    switch (index.error().kind) {
      case OpenError::Kind::kNotFound:
        break;
      case OpenError::Kind::kCannotOpen:
        LOG(WARNING) << index.error().reason;
        break;
      case OpenError::Kind::kDamagedHeader:
      case OpenError::Kind::kBadIndex:
        LOG(ERROR) << index.error().reason;
        break;
    }
    return base::Unexpected(std::move(index).error());
  }
  // Reached only on success; a failed archive keeps an empty index_, which is what makes its
  // queries return false.
  index_.emplace(std::move(index).value());
  return {};
}

base::Expected<ArchiveIndex, OpenError> AppArchive::ReadIndex(const HeaderIntegrityCheck& check) {
  std::ostringstream reason;
  if (!file_.IsValid()) {
    const base::File::Error error = file_.error_details();
    reason << "cannot open the archive " << path_ << ": " << base::File::ErrorToString(error);
    return Failure(
        error == base::File::FILE_ERROR_NOT_FOUND ? OpenError::Kind::kNotFound : OpenError::Kind::kCannotOpen, reason);
  }

  std::string index_text;
  uint32_t index_record_length;
  {
    // The inner scope ends the blocking mark and frees the raw record once the text is taken out,
    // so hashing and JSON parsing run outside it.
    base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
    uint8_t size_record[kSizeRecordLength];
    if (auto read = ReadHeaderBytes(file_, path_, 0, size_record, "header"); !read) {
      return base::Unexpected(std::move(read).error());
    }
    const std::optional<uint32_t> length = ParseSizeRecord(size_record);
    if (!length) {
      reason << "the archive " << path_ << " has no valid size record";
      return Failure(OpenError::Kind::kDamagedHeader, reason);
    }
    index_record_length = *length;
    // The length is the file's own claim: refuse one the file cannot hold before allocating it.
    const int64_t file_length = file_.GetLength();
    if (!IndexRecordFitsFile(index_record_length, file_length)) {
      reason << "cannot read the index of the archive " << path_ << ": its record claims " << index_record_length
             << " bytes in a file of " << file_length << " bytes";
      return Failure(OpenError::Kind::kDamagedHeader, reason);
    }
    std::vector<uint8_t> index_record(index_record_length);
    if (auto read = ReadHeaderBytes(file_, path_, kSizeRecordLength, index_record, "index"); !read) {
      return base::Unexpected(std::move(read).error());
    }
    std::optional<std::string> text = ParseIndexRecord(index_record);
    if (!text) {
      reason << "the archive " << path_ << " has no valid index record";
      return Failure(OpenError::Kind::kDamagedHeader, reason);
    }
    index_text = std::move(*text);
  }

  if (check.fuse_on) {
    // Without a key path the archive is not covered by the check: it still opens, but
    // header_checked_ stays false and its entries need no integrity record.
    if (const std::optional<std::string> key_path = check.key_path_for(path_)) {
      const std::optional<IntegrityRecord> expected = check.expected_record_for(*key_path);
      // A covered archive without a usable record stops the process instead of returning an error,
      // so it cannot go on unchecked.
      if (!expected) LOG(FATAL) << "no integrity record was built in for the archive " << *key_path;
      if (expected->kind == DigestKind::kNone) {
        LOG(FATAL) << "the integrity record built in for the archive " << *key_path << " names no algorithm";
      }
      // The digest covers the index text alone, not the record's lengths or padding. It is
      // compared before the parse, so text that does not match never reaches the JSON reader.
      VerifyContentOrAbort(index_text, *expected);
      // Also passed to the index below, where it makes a valid integrity record compulsory for
      // packed entries. It stays true if a later step fails, so it does not mean that the archive
      // opened.
      header_checked_ = true;
    }
  }

  std::optional<base::Value::Dict> root = ParseIndexText(index_text);
  if (!root) return base::Unexpected(OpenError{OpenError::Kind::kBadIndex, "archive index is not a JSON object"});
  if (const std::optional<std::string> dot_entry = FindDotEntry(*root)) {
    reason << "the archive " << path_ << " has an entry named \".\" or \"..\": " << *dot_entry;
    return Failure(OpenError::Kind::kBadIndex, reason);
  }
  // IndexRecordFitsFile() has ruled out overflow of this sum. With an index record of 92 bytes the
  // data area starts at 100, and an entry at position "5" is read from byte 105.
  return ArchiveIndex(std::move(*root), index_record_length + static_cast<uint32_t>(kSizeRecordLength),
                      header_checked_);
}

bool AppArchive::FindFile(const base::FilePath& path, EntryInfo* entry) const {
  return index_ && index_->FindFile(path.AsUTF8Unsafe(), entry);
}

bool AppArchive::StatEntry(const base::FilePath& path, EntryStat* stat) const {
  return index_ && index_->StatEntry(path.AsUTF8Unsafe(), stat);
}

bool AppArchive::ListDirectory(const base::FilePath& path, std::vector<base::FilePath>* names) const {
  if (!index_) return false;
  std::vector<std::string> found;
  if (!index_->ListDirectory(path.AsUTF8Unsafe(), &found)) return false;
  // Names are appended to what the caller's list already holds; on failure the list is left
  // untouched.
  for (const std::string& name : found) names->push_back(base::FilePath::FromUTF8Unsafe(name));
  return true;
}

bool AppArchive::ResolveLink(const base::FilePath& path, base::FilePath* target) const {
  if (!index_) return false;
  std::string resolved;
  // A path that exists but is no link resolves to itself, so success does not prove that the entry
  // is a link.
  if (!index_->ResolveLink(path.AsUTF8Unsafe(), &resolved)) return false;
  *target = base::FilePath::FromUTF8Unsafe(resolved);
  return true;
}

void AppArchive::DeleteExtractedCopies() {
  std::lock_guard lock(extraction_lock_);
  extracted_.clear();
}

bool AppArchive::ExtractToDisk(const base::FilePath& path, base::FilePath* out) {
  if (!index_) return false;
  // Held through the copying as well, so two threads asking for the same path make one copy;
  // extractions of other paths wait meanwhile.
  std::lock_guard lock(extraction_lock_);

  // The key is the path as asked for, so a link and its target get separate copies.
  if (auto found = extracted_.find(path.value()); found != extracted_.end()) {
    *out = found->second->path();
    return true;
  }

  EntryInfo entry;
  if (!FindFile(path, &entry)) return false;

  // For an unpacked entry the index fills in neither offset nor integrity, so this branch must
  // come before the copy that uses them.
  if (entry.unpacked) {
    // The unpacked folder mirrors the tree without its links: an entry reached through a folder link lies at
    // its own path there.
    std::string resolved;
    // If "lib" links to "v2/lib", then "lib/a.node" resolves to "v2/lib/a.node" and is looked for
    // under "app.pelk.unpacked/v2/lib".
    if (!index_->ResolvePath(path.AsUTF8Unsafe(), &resolved)) return false;
    const base::FilePath inner = base::FilePath::FromUTF8Unsafe(resolved);
    // Index names are not file names: one called ".." would reach out of the unpacked folder.
    if (inner.ReferencesParent()) return false;
    *out = path_.AddExtension(kUnpackedFolderExtension).Append(inner);
    return true;
  }

  auto copy = std::make_unique<OwnedTempFile>();
  // The extension is that of the path asked for, not of a link's target: "run" linking to
  // "tool.js" gives a copy without ".js". A failed copy is not remembered, so the next call tries
  // again.
  if (!copy->InitFromFile(file_, path.FinalExtension(), entry.offset, entry.size, entry.integrity)) return false;
  *out = copy->path();
  extracted_[path.value()] = std::move(copy);
  return true;
}

}  // namespace archive
