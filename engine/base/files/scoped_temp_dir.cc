/*
 * Ties a temporary directory's life to an object, with a non-empty path_ as the only sign that one
 * is held.
 */
#include "engine/base/files/scoped_temp_dir.h"

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"

namespace base {

ScopedTempDir::~ScopedTempDir() {
  if (IsValid() && !Delete()) LOG(WARNING) << "could not delete the temporary directory " << path_;
}

bool ScopedTempDir::CreateUniqueTempDir() {
  if (IsValid()) return false;
  return CreateNewTempDirectory("kestrane.scoped.", &path_);
}

bool ScopedTempDir::Delete() {
  if (!IsValid()) return false;
  const bool deleted = DeletePathRecursively(path_);
  // Cleared only on success, so after a failed deletion the path is kept and the destructor tries
  // again.
  if (deleted) path_.clear();
  return deleted;
}

const FilePath& ScopedTempDir::GetPath() const {
  CHECK(IsValid()) << "the temporary directory was not created";
  return path_;
}

}  // namespace base
