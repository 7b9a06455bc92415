#include "src/archive/shared_archive.h"

#include <map>
#include <mutex>

#include "engine/base/memory/no_destructor.h"

namespace archive {

scoped_refptr<AppArchive> OpenSharedArchive(const base::FilePath& archive_path) {
  return OpenSharedArchive(archive_path, HeaderIntegrityCheck::ForThisBuild());
}

scoped_refptr<AppArchive> OpenSharedArchive(const base::FilePath& archive_path, const HeaderIntegrityCheck& check) {
  struct Table {
    std::mutex lock;
    std::map<base::FilePath, scoped_refptr<AppArchive>> archives;
  };
  static base::NoDestructor<Table> table;

  // Held across the open so that concurrent first uses of one archive open it once.
  std::lock_guard hold(table->lock);
  if (auto found = table->archives.find(archive_path); found != table->archives.end()) return found->second;
  auto opened = base::MakeRefCounted<AppArchive>(archive_path);
  if (!opened->Open(check)) return nullptr;
  table->archives.emplace(archive_path, opened);
  return opened;
}

}  // namespace archive
