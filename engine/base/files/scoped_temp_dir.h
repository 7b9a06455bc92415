#pragma once

// A new, uniquely named directory that is deleted with everything in it when the owner goes away.

#include "engine/base/files/file_path.h"

namespace base {

class ScopedTempDir {
 public:
  ScopedTempDir() = default;
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  ~ScopedTempDir();

  // Creates the directory under the temporary directory (see GetTempDir). False when one is already held.
  bool CreateUniqueTempDir();
  // Deletes the directory now; true when it is gone. Afterwards the object holds nothing.
  bool Delete();

  bool IsValid() const { return !path_.empty(); }
  const FilePath& GetPath() const;

 private:
  FilePath path_;
};

}  // namespace base
