/*
 * Picks one of three sources for a path: the disk when SplitArchivePath finds no way into an
 * archive, the unpacked file, or a byte range of the archive file. The shared archive supplies the
 * index entry, while packed bytes are read through a separate handle. A failure can leave
 * `contents` already resized, so callers should use it only after true.
 */
#include "src/archive/read_whole_file.h"

#include "engine/base/files/file.h"
#include "engine/base/files/file_util.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "src/archive/archive_path.h"
#include "src/archive/shared_archive.h"

namespace archive {

bool ReadWholeFile(const base::FilePath& path, std::string* contents) {
  return ReadWholeFile(path, contents, HeaderIntegrityCheck::ForThisBuild());
}

bool ReadWholeFile(const base::FilePath& path, std::string* contents, const HeaderIntegrityCheck& check) {
  base::FilePath archive_path;
  base::FilePath inner_path;
  if (!SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/false)) {
    base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
    return base::ReadFileToString(path, contents);
  }

  scoped_refptr<AppArchive> archive = OpenSharedArchive(archive_path, check);
  if (!archive) return false;
  EntryInfo entry;
  if (!archive->FindFile(inner_path, &entry)) return false;

  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  if (entry.unpacked) {
    base::FilePath disk_path;
    archive->ExtractToDisk(inner_path, &disk_path);
    return base::ReadFileToString(disk_path, contents);
  }

  // A file of this call's own, so that the shared archive's file position is never moved under its users.
  base::File file(archive_path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (!file.IsValid()) return false;
  // The size comes from the index: check the file holds it before allocating it.
  const int64_t length = file.GetLength();
  // Testing the offset first keeps the subtraction from wrapping: with length 100 and offset 90,
  // size 10 passes and size 11 fails.
  if (length < 0 || entry.offset > static_cast<uint64_t>(length) ||
      entry.size > static_cast<uint64_t>(length) - entry.offset) {
    return false;
  }
  contents->assign(entry.size, '\0');
  // A short read must fail, or the zero fill from assign would pass as content. An empty entry
  // needs no read.
  if (entry.size > 0 && file.Read(static_cast<int64_t>(entry.offset), contents->data(), static_cast<int>(entry.size)) !=
                            static_cast<int>(entry.size)) {
    return false;
  }
  // Comes after the full read because whole_digest covers the entire entry; an empty entry with a
  // record is checked too.
  if (entry.integrity) VerifyContentOrAbort(*contents, *entry.integrity);
  return true;
}

}  // namespace archive
