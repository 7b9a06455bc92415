#pragma once

// One application archive file ("app.pelk"): its index, the queries on it and the disk copies of its entries.
//
//   scoped_refptr<archive::AppArchive> archive = archive::OpenSharedArchive(path);   // opened once per process
//   archive::EntryInfo entry;
//   if (archive && archive->FindFile(base::FilePath("lib/main.js"), &entry)) ...
//
// Open() runs once, before the object is shared; afterwards the index never changes and the queries take no
// lock, so they may run on any thread at the same time. Opening logs what went wrong and returns it; queries only
// return false.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/files/file.h"
#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/types/expected.h"
#include "src/archive/archive_index.h"
#include "src/archive/entry_info.h"
#include "src/archive/header_integrity.h"
#include "src/archive/open_error.h"
#include "src/archive/owned_temp_file.h"

namespace archive {

class AppArchive : public base::RefCountedThreadSafe<AppArchive> {
 public:
  // Opens the file for reading; the index is read by Open().
  explicit AppArchive(const base::FilePath& path);
  AppArchive(const AppArchive&) = delete;
  AppArchive& operator=(const AppArchive&) = delete;

  // Reads the header and the index with this build's header check. A second call stops the process. When the
  // archive cannot be used, why; the reason is also logged, except for a file that does not exist.
  base::Expected<void, OpenError> Open();
  // The same with the given header check, for tests of the fuse-on road in builds where the fuse is off.
  base::Expected<void, OpenError> Open(const HeaderIntegrityCheck& check);

  // Inner paths use '/' or '\' as separators; see archive_index.h for how they resolve.
  bool FindFile(const base::FilePath& path, EntryInfo* entry) const;
  bool StatEntry(const base::FilePath& path, EntryStat* stat) const;
  bool ListDirectory(const base::FilePath& path, std::vector<base::FilePath>* names) const;
  bool ResolveLink(const base::FilePath& path, base::FilePath* target) const;

  // A disk path holding the file at `path`: the file in the unpacked folder beside the archive for an unpacked
  // entry (whether or not it exists), else a temporary copy that lives as long as this object. Copies are made
  // once per inner path, with the entry's final extension, and checked against the entry's integrity record.
  bool ExtractToDisk(const base::FilePath& path, base::FilePath* out);
  // Deletes the temporary copies made so far; a later extraction copies again.
  void DeleteExtractedCopies();

  // The archive file's descriptor for scripts, -1 when it is not open. Valid while this object lives.
  int GetDescriptor() const { return descriptor_; }

  const base::FilePath& path() const { return path_; }
  // Where the data area starts; 0 until Open() succeeds.
  uint32_t header_size() const { return index_ ? index_->header_size() : 0; }
  // The index text matched the digest the build recorded for this archive.
  bool header_checked() const { return header_checked_; }
  const base::File& file() const { return file_; }

 private:
  friend class base::RefCountedThreadSafe<AppArchive>;
  ~AppArchive();

  // The index, read and checked; Open() logs what this returns on failure.
  base::Expected<ArchiveIndex, OpenError> ReadIndex(const HeaderIntegrityCheck& check);

  const base::FilePath path_;
  base::File file_;
  int descriptor_ = -1;
  bool opened_ = false;
  bool header_checked_ = false;
  std::optional<ArchiveIndex> index_;

  std::mutex extraction_lock_;
  // Disk copies of packed entries by inner path.
  std::unordered_map<std::string, std::unique_ptr<OwnedTempFile>> extracted_;
};

}  // namespace archive
