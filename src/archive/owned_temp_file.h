#pragma once

// A temporary file that is deleted when its owner goes away: the disk copy of a packed archive entry for code
// that needs a real file.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/files/file.h"
#include "engine/base/files/file_path.h"
#include "src/archive/integrity_record.h"

namespace archive {

class OwnedTempFile {
 public:
  OwnedTempFile();
  OwnedTempFile(const OwnedTempFile&) = delete;
  OwnedTempFile& operator=(const OwnedTempFile&) = delete;
  // Deletes the file, when one was made.
  virtual ~OwnedTempFile();

  // Makes a new empty file with a unique name in the temporary directory, ending in `extension` (with its dot)
  // when that is not empty. Once made, later calls succeed without making another.
  bool Init(std::string_view extension);

  // Init(), then copies the `size` bytes at `offset` of `source` into the file. The bytes are checked against
  // `integrity` (when given) before they are written: a mismatch stops the process. False when the source does
  // not hold all the bytes or not every byte could be written; the file made so far is deleted with the object.
  bool InitFromFile(base::File& source, std::string_view extension, uint64_t offset, uint32_t size,
                    const std::optional<IntegrityRecord>& integrity);

  // Empty until Init() succeeds.
  const base::FilePath& path() const { return path_; }

 private:
  base::FilePath path_;
};

}  // namespace archive
