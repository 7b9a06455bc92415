#pragma once

// Reads a file into memory whether it lies on the disk or inside an archive.

#include <string>

#include "engine/base/files/file_path.h"
#include "src/archive/header_integrity.h"

namespace archive {

// A path through an archive ("<...>/app.pelk/inner/path") reads the entry: a packed entry from the archive file
// (checked against its integrity record, when it has one: a mismatch stops the process), an unpacked one from the
// unpacked folder. Every other path, the archive file itself included, is read from the disk.
bool ReadWholeFile(const base::FilePath& path, std::string* contents);
// The same, opening an archive that is not open yet with the given header check.
bool ReadWholeFile(const base::FilePath& path, std::string* contents, const HeaderIntegrityCheck& check);

}  // namespace archive
