#pragma once

// File system operations on paths. Each one blocks on the disk: keep them off threads that must stay
// responsive. Failures return false (or an empty path); errno is left as the failing call set it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"

namespace base {

// The canonical absolute form (symbolic links resolved, "." and ".." removed); empty when the path does not
// exist.
FilePath MakeAbsoluteFilePath(const FilePath& input);

bool PathExists(const FilePath& path);
bool DirectoryExists(const FilePath& path);
bool PathIsWritable(const FilePath& path);

// Creates the directory and any missing parents. True when the directory exists afterwards, also when it
// existed before; false when the path (or a parent) is something other than a directory.
bool CreateDirectory(const FilePath& path);

// Reads the whole file. `contents` may be null to only test that it can be read.
bool ReadFileToString(const FilePath& path, std::string* contents);
// Like ReadFileToString, but a file longer than `max_size` gives false with its first `max_size` bytes.
bool ReadFileToStringWithMaxSize(const FilePath& path, std::string* contents, size_t max_size);

// Creates or truncates `path` and writes all of `data`; false unless every byte was written.
bool WriteFile(const FilePath& path, std::string_view data);

// Replaces `path` as a whole or not at all: the data goes to a new file in the same directory, is flushed to
// disk, and the new file is renamed over `path`. Readers see the old contents or the new, never a part, and
// a failed write leaves the old file and no temporary behind. A new file is readable by its owner only; a
// replaced file keeps its permission bits.
bool WriteFileAtomically(const FilePath& path, std::string_view data);
// Deletes the temporary files that writers of `path` killed mid-write left beside it (a writer holds a lock on
// its temporary file while it writes, so one at work is never taken for stale). A successful
// WriteFileAtomically does this itself; a store calls it when it first reads its file.
void DeleteStaleAtomicWriteFiles(const FilePath& path);

// Deletes a file, a symbolic link (not its target) or an empty directory. True when nothing is left there,
// also when nothing was.
bool DeleteFile(const FilePath& path);
// Deletes `path` and everything below it, without following symbolic links.
bool DeletePathRecursively(const FilePath& path);

// Renames `from` to `to`, replacing a file at `to`. A file on another file system is copied and deleted.
bool Move(const FilePath& from, const FilePath& to);
// Copies the contents and permission bits of a file, replacing `to`.
bool CopyFile(const FilePath& from, const FilePath& to);

bool GetFileSize(const FilePath& path, int64_t* size);

// $TMPDIR when set and not empty, else /tmp.
bool GetTempDir(FilePath* path);
// Each creates a new empty file (or directory) with a name no other caller gets, readable by the owner only.
bool CreateTemporaryFile(FilePath* path);
bool CreateTemporaryFileInDir(const FilePath& dir, FilePath* temp_file);
bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path);
bool CreateTemporaryDirInDir(const FilePath& base_dir, std::string_view prefix, FilePath* new_dir);

bool GetCurrentDirectory(FilePath* path);

}  // namespace base
