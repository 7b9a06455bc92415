#include "src/archive/owned_temp_file.h"

#include <limits>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/task/scoped_blocking_call.h"

namespace archive {

OwnedTempFile::OwnedTempFile() = default;

OwnedTempFile::~OwnedTempFile() {
  if (path_.empty()) return;
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  base::DeleteFile(path_);
}

bool OwnedTempFile::Init(std::string_view extension) {
  if (!path_.empty()) return true;
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  base::FilePath created;
  if (!base::CreateTemporaryFile(&created)) return false;
  path_ = created;
  if (extension.empty()) return true;
  const base::FilePath with_extension = created.AddExtension(extension);
  // On failure `path_` still names the file just made, so the destructor removes it.
  if (with_extension.empty() || !base::Move(created, with_extension)) return false;
  path_ = with_extension;
  return true;
}

bool OwnedTempFile::InitFromFile(base::File& source, std::string_view extension, uint64_t offset, uint32_t size,
                                 const std::optional<IntegrityRecord>& integrity) {
  if (!source.IsValid() || !Init(extension)) return false;
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);

  // The size comes from the archive's index: make sure the archive holds that much before allocating it, and
  // treat a short read as the failure it is, or zero bytes would be copied out as content.
  const int64_t source_length = source.GetLength();
  if (source_length < 0 || size > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
      offset > static_cast<uint64_t>(source_length) || size > static_cast<uint64_t>(source_length) - offset) {
    return false;
  }
  std::string buffer(size, '\0');
  if (size > 0 &&
      source.Read(static_cast<int64_t>(offset), buffer.data(), static_cast<int>(size)) != static_cast<int>(size)) {
    return false;
  }
  if (integrity) VerifyContentOrAbort(buffer, *integrity);

  base::File target(path_, base::File::FLAG_OPEN | base::File::FLAG_WRITE);
  if (!target.IsValid()) return false;
  return size == 0 || target.WriteAtCurrentPos(buffer.data(), static_cast<int>(size)) == static_cast<int>(size);
}

}  // namespace archive
