/*
 * Keeps opened archives in one map, with lookup, opening and insertion under a single lock. The
 * exit cleanup takes the same lock and deletes the extracted copies but leaves the archives in the
 * map.
 */
#include "src/archive/shared_archive.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/base/memory/no_destructor.h"

namespace archive {

scoped_refptr<AppArchive> OpenSharedArchive(const base::FilePath& archive_path) {
  return OpenSharedArchive(archive_path, HeaderIntegrityCheck::ForThisBuild());
}

namespace {

struct Table {
  std::mutex lock;
  std::map<base::FilePath, scoped_refptr<AppArchive>> archives;
};

Table& SharedTable() {
  // Never destroyed, so the at-exit handler registered below can still use the table.
  static base::NoDestructor<Table> table;
  // As a static initialiser this registers the handler once, on the first use of the table.
  static const bool copies_deleted_at_exit = std::atexit(&DeleteTemporaryCopiesOfSharedArchives) == 0;
  (void)copies_deleted_at_exit;
  return *table;
}

}  // namespace

void DeleteTemporaryCopiesOfSharedArchives() {
  Table& table = SharedTable();
  std::lock_guard hold(table.lock);
  for (auto& [path, archive] : table.archives) archive->DeleteExtractedCopies();
}

scoped_refptr<AppArchive> OpenSharedArchive(const base::FilePath& archive_path, const HeaderIntegrityCheck& check) {
  Table* table = &SharedTable();

  // Held across the open so that concurrent first uses of one archive open it once.
  std::lock_guard hold(table->lock);
  if (auto found = table->archives.find(archive_path); found != table->archives.end()) return found->second;
  auto opened = base::MakeRefCounted<AppArchive>(archive_path);
  // The lock is held and not recursive, so Open must not call back into this function.
  if (!opened->Open(check)) return nullptr;
  table->archives.emplace(archive_path, opened);
  return opened;
}

}  // namespace archive
