/*
 * Wraps POSIX calls that test, create, read, write, move and delete files, reporting most failures
 * as false. Whole-file writes go through WriteAll, and temporary files get their names from
 * CreateUniqueFile. WriteFileAtomically and DeleteStaleAtomicWriteFiles belong together: both
 * build names from AtomicWritePrefix, and both use flock on the temporary file. Move falls back on
 * CopyFile and DeleteFile when rename cannot cross file systems.
 */
#include "engine/base/files/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/files/file.h"

namespace base {
namespace {

constexpr std::string_view kTempPrefix = "kestrane.";

// write() may accept only part of the data, so the view shrinks until nothing is left: 10 bytes
// with 4 accepted leave 6 for the next pass. Empty data succeeds without a call; a result of 0 is
// a failure, so the loop cannot spin.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = RetryOnInterrupt([&] { return write(fd, data.data(), data.size()); });
    if (put <= 0) return false;
    data.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Creates a file from `pattern` (ending in XXXXXX) and returns its descriptor, or -1.
int CreateUniqueFile(std::string* pattern) {
  // mkostemp overwrites the X's in the caller's string, so on success `*pattern` is the name of
  // the created file.
  return RetryOnInterrupt([&] { return mkostemp(pattern->data(), O_CLOEXEC); });
}

// Called by nftw for DeletePathRecursively. A directory arrives as FTW_DP after its contents, when
// rmdir can succeed. An entry that has already vanished counts as removed; any other failure
// returns -1, which stops the walk.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  const int result = (type == FTW_DP) ? rmdir(path) : unlink(path);
  return (result == 0 || errno == ENOENT) ? 0 : -1;
}

}  // namespace

FilePath MakeAbsoluteFilePath(const FilePath& input) {
  if (input.empty()) return FilePath();
  char* resolved = realpath(input.value().c_str(), nullptr);
  if (!resolved) return FilePath();
  FilePath result(resolved);
  free(resolved);
  return result;
}

bool PathExists(const FilePath& path) { return !path.empty() && access(path.value().c_str(), F_OK) == 0; }

bool DirectoryExists(const FilePath& path) {
  struct stat info;
  return !path.empty() && stat(path.value().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathIsWritable(const FilePath& path) { return !path.empty() && access(path.value().c_str(), W_OK) == 0; }

bool CreateDirectory(const FilePath& path) {
  if (path.empty()) return false;
  std::vector<FilePath> missing;
  // Walks up until a directory exists, noting each missing level: for "a/b/c" with only "a"
  // present the list is "a/b/c", "a/b". The inner test ends the walk at "/" or ".", whose DirName
  // is itself.
  for (FilePath at = path.StripTrailingSeparators(); !DirectoryExists(at); at = at.DirName()) {
    missing.push_back(at);
    if (at.DirName() == at) break;
  }
  // Parents were noted last, so going backwards makes "a/b" before "a/b/c".
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another thread or process may create the same directory at the same time; that is success too.
    if (mkdir(it->value().c_str(), 0777) != 0 && !(errno == EEXIST && DirectoryExists(*it))) return false;
  }
  return true;
}

bool ReadFileToString(const FilePath& path, std::string* contents) {
  return ReadFileToStringWithMaxSize(path, contents, std::string::npos);
}

bool ReadFileToStringWithMaxSize(const FilePath& path, std::string* contents, size_t max_size) {
  if (contents) contents->clear();
  File file(path, File::FLAG_OPEN | File::FLAG_READ);
  if (!file.IsValid()) return false;

  std::string data;
  // Files under /proc report a length of 0, so the length is only a hint and reading goes on to the end.
  const int64_t length = file.GetLength();
  // The extra byte lets one read show the end: a 10-byte file is asked for 11, gives 10, and the
  // short count ends the loop.
  size_t chunk = length > 0 ? static_cast<size_t>(length) + 1 : 4096;
  if (chunk > max_size) chunk = max_size + 1;
  if (chunk > (1u << 20)) chunk = 1u << 20;
  bool ok = true;
  while (true) {
    const size_t before = data.size();
    size_t want = chunk;
    // Reads at most one byte past the limit in total: with max_size 10, an 11th byte proves the
    // file too long and the data is cut back to 10. `before` never exceeds max_size here, so the
    // subtraction does not wrap.
    if (max_size != std::string::npos && want > max_size + 1 - before) want = max_size + 1 - before;
    data.resize(before + want);
    const int got = file.ReadAtCurrentPos(data.data() + before, static_cast<int>(want));
    if (got < 0) {
      data.resize(before);
      ok = false;
      break;
    }
    data.resize(before + static_cast<size_t>(got));
    if (max_size != std::string::npos && data.size() > max_size) {
      data.resize(max_size);
      ok = false;
      break;
    }
    if (static_cast<size_t>(got) < want) break;
  }
  // Set on failure too, so the caller gets what was read before an error or the limit.
  if (contents) *contents = std::move(data);
  return ok;
}

bool WriteFile(const FilePath& path, std::string_view data) {
  const int fd =
      RetryOnInterrupt([&] { return open(path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
  if (fd < 0) return false;
  const bool written = WriteAll(fd, data);
  return (close(fd) == 0) && written;
}

namespace {

// For "dir/save.dat" this gives ".save.dat.", and the temporary file is named like
// ".save.dat.Ab3xYz". Writer and cleanup must use the same prefix, or leftovers are not found.
std::string AtomicWritePrefix(const FilePath& path) { return "." + path.BaseName().value() + "."; }

}  // namespace

void DeleteStaleAtomicWriteFiles(const FilePath& path) {
  if (path.empty() || path.EndsWithSeparator()) return;
  const FilePath dir = path.DirName();
  const std::string prefix = AtomicWritePrefix(path);
  DIR* stream = opendir(dir.value().c_str());
  if (!stream) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name(entry->d_name);
    // The names WriteFileAtomically makes: the prefix and six characters of the unique part.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    const std::string candidate = dir.Append(std::string(name)).value();
    const int fd = RetryOnInterrupt([&] { return open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) continue;
    struct stat info;
    // A writer holds the lock on its file until the file is renamed: a file whose lock is free was left by a
    // writer that ended before it could finish.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      stale.push_back(candidate);
    }
    close(fd);
  }
  closedir(stream);
  for (const std::string& file : stale) unlink(file.c_str());
}

bool WriteFileAtomically(const FilePath& path, std::string_view data) {
  if (path.empty() || path.EndsWithSeparator()) return false;
  const FilePath dir = path.DirName();
  std::string temp_name = dir.Append(AtomicWritePrefix(path) + "XXXXXX").value();
  const int fd = CreateUniqueFile(&temp_name);
  if (fd < 0) return false;
  // Held until the descriptor closes, after the rename: while it is held the file is no stale one.
  flock(fd, LOCK_EX);

  struct stat existing;
  bool ok = true;
  // mkostemp creates the file with mode 0600. The bits of an existing target, say 0644, are copied
  // over; without a target 0600 stays.
  if (stat(path.value().c_str(), &existing) == 0) ok = fchmod(fd, existing.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, data);
  // The data must reach the disk before the rename, or a crash could leave `path` naming
  // incomplete contents.
  ok = ok && RetryOnInterrupt([&] { return fsync(fd); }) == 0;
  // close() stands first so that the descriptor is closed even when an earlier step failed.
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temp_name.c_str(), path.value().c_str()) == 0;
  if (!ok) {
    const int saved_errno = errno;
    unlink(temp_name.c_str());
    errno = saved_errno;
    return false;
  }

  // Make the rename itself durable. The new contents are already in place, so a failure here is not a
  // failed write.
  const int dir_fd = open(dir.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  // What an earlier writer of this file left when it was killed mid-write.
  DeleteStaleAtomicWriteFiles(path);
  return true;
}

bool DeleteFile(const FilePath& path) {
  if (path.empty()) return false;
  struct stat info;
  if (lstat(path.value().c_str(), &info) != 0) return errno == ENOENT;
  const int result = S_ISDIR(info.st_mode) ? rmdir(path.value().c_str()) : unlink(path.value().c_str());
  return result == 0 || errno == ENOENT;
}

bool DeletePathRecursively(const FilePath& path) {
  if (path.empty()) return false;
  struct stat info;
  if (lstat(path.value().c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return DeleteFile(path);
  // FTW_DEPTH visits contents before their directory, since rmdir needs it empty; FTW_PHYS reports
  // links instead of following them. 16 limits how many directories nftw holds open at once.
  return nftw(path.value().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool Move(const FilePath& from, const FilePath& to) {
  if (from.empty() || to.empty()) return false;
  if (rename(from.value().c_str(), to.value().c_str()) == 0) return true;
  // EXDEV means the paths lie on different file systems. Only a regular file takes the copy route
  // below; a directory or a link gives false.
  if (errno != EXDEV) return false;
  struct stat info;
  if (lstat(from.value().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // The source is deleted only after a complete copy. If that deletion fails, the result is false
  // although `to` is already in place.
  return CopyFile(from, to) && DeleteFile(from);
}

bool CopyFile(const FilePath& from, const FilePath& to) {
  File source(from, File::FLAG_OPEN | File::FLAG_READ);
  if (!source.IsValid()) return false;
  struct stat info;
  if (fstat(source.GetPlatformFile(), &info) != 0) return false;
  const int fd = RetryOnInterrupt(
      [&] { return open(to.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777); });
  if (fd < 0) return false;
  File target(fd);

  std::string buffer(64 * 1024, '\0');
  while (true) {
    const int got = source.ReadAtCurrentPos(buffer.data(), static_cast<int>(buffer.size()));
    if (got < 0) return false;
    if (got == 0) break;
    if (target.WriteAtCurrentPos(buffer.data(), got) != got) return false;
  }
  // The mode given to open() applies only to a new file; an existing target takes the source's bits too.
  if (fchmod(target.GetPlatformFile(), info.st_mode & 07777) != 0) return false;
  // Closed by hand because close() can report a late write error, which has to make the copy fail.
  return close(target.TakePlatformFile()) == 0;
}

bool GetFileSize(const FilePath& path, int64_t* size) {
  struct stat info;
  if (path.empty() || stat(path.value().c_str(), &info) != 0) return false;
  *size = info.st_size;
  return true;
}

bool GetTempDir(FilePath* path) {
  const char* tmpdir = getenv("TMPDIR");
  *path = FilePath(tmpdir && *tmpdir ? tmpdir : "/tmp");
  return true;
}

bool CreateTemporaryFile(FilePath* path) {
  FilePath dir;
  return GetTempDir(&dir) && CreateTemporaryFileInDir(dir, path);
}

bool CreateTemporaryFileInDir(const FilePath& dir, FilePath* temp_file) {
  std::string pattern = dir.Append(std::string(kTempPrefix) + "XXXXXX").value();
  const int fd = CreateUniqueFile(&pattern);
  if (fd < 0) return false;
  // Only the name is handed out. The empty file stays on disk to keep the name taken, and removing
  // it is up to the caller.
  close(fd);
  *temp_file = FilePath(pattern);
  return true;
}

bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path) {
  FilePath dir;
  return GetTempDir(&dir) && CreateTemporaryDirInDir(dir, prefix, new_temp_path);
}

bool CreateTemporaryDirInDir(const FilePath& base_dir, std::string_view prefix, FilePath* new_dir) {
  std::string pattern = base_dir.Append(std::string(prefix.empty() ? kTempPrefix : prefix) + "XXXXXX").value();
  if (!mkdtemp(pattern.data())) return false;
  *new_dir = FilePath(pattern);
  return true;
}

bool GetCurrentDirectory(FilePath* path) {
  std::string buffer(PATH_MAX, '\0');
  // ERANGE means the buffer is too small, so it is doubled, from 4096 to 8192 bytes on Linux, and
  // tried again.
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  *path = FilePath(buffer.c_str());
  return true;
}

}  // namespace base
