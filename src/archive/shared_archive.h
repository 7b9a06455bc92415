#pragma once

// The process-wide table of open archives: each archive file is opened and indexed once per process.

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "src/archive/app_archive.h"
#include "src/archive/header_integrity.h"

namespace archive {

// The archive at `archive_path`, opened on first use; null when it cannot be opened (the next call tries again).
// An archive that opened stays in the table until the process ends, even if the file changes on the disk.
scoped_refptr<AppArchive> OpenSharedArchive(const base::FilePath& archive_path);
// The same, opening with the given header check instead of this build's. An archive already in the table is
// returned as it was opened.
scoped_refptr<AppArchive> OpenSharedArchive(const base::FilePath& archive_path, const HeaderIntegrityCheck& check);

// Deletes the temporary copies of every archive in the table. It runs at exit, and a road that ends the process
// without the at-exit handlers calls it itself: copies are the process's own and never outlive it.
void DeleteTemporaryCopiesOfSharedArchives();

}  // namespace archive
