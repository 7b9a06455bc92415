#include "src/archive/archive_path.h"

#include <map>
#include <mutex>

#include "engine/base/files/file_util.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "src/archive/archive_format.h"

namespace archive {
namespace {

// Remembered for the life of the process: paths are split on every file access of a page or a script, and the
// tree around an application does not change while it runs.
bool IsDirectoryRemembered(const base::FilePath& path) {
  struct Table {
    std::mutex lock;
    std::map<base::FilePath, bool> is_directory;
  };
  static base::NoDestructor<Table> table;
  std::lock_guard hold(table->lock);
  auto [entry, inserted] = table->is_directory.try_emplace(path, false);
  if (inserted) {
    base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
    entry->second = base::DirectoryExists(path);
  }
  return entry->second;
}

}  // namespace

bool SplitArchivePath(const base::FilePath& path, base::FilePath* archive_path, base::FilePath* inner_path,
                      bool allow_archive_itself) {
  base::FilePath candidate = path;
  for (;;) {
    if (candidate.FinalExtension() == kArchiveExtension && !IsDirectoryRemembered(candidate)) break;
    const base::FilePath parent = candidate.DirName();
    if (parent == candidate) return false;
    candidate = parent;
  }

  if (allow_archive_itself && candidate == path) {
    *archive_path = candidate;
    *inner_path = base::FilePath();
    return true;
  }
  base::FilePath inner;
  if (!candidate.AppendRelativePath(path, &inner)) return false;
  *archive_path = candidate;
  *inner_path = inner;
  return true;
}

}  // namespace archive
