#pragma once

// Paths that run through an archive file as if it were a folder: "/opt/app/resources/app.pelk/lib/main.js".

#include "engine/base/files/file_path.h"

namespace archive {

// Splits `path` at the nearest ancestor (or the path itself) whose final extension is ".pelk" and which is not a
// directory: `archive_path` gets that ancestor, `inner_path` the rest. A path that names the archive itself splits
// only with `allow_archive_itself` (the inner path is then empty). ".." and repeated separators are taken as they
// stand. Whether a path is a directory is asked of the disk once per path and process and then remembered.
bool SplitArchivePath(const base::FilePath& path, base::FilePath* archive_path, base::FilePath* inner_path,
                      bool allow_archive_itself);

}  // namespace archive
