#include "engine/base/files/trash.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/files/file_util.h"

namespace base {
namespace {

// Every byte but the unreserved ones and "/" escaped, as the Path key of a trash info file wants (RFC 2396).
std::string PercentEncodePath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~' || c == '!' || c == '*' || c == '\'' || c == '(' || c == ')') {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  return encoded;
}

std::string LocalDeletionDate() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[32];
  strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::optional<dev_t> DeviceOf(const FilePath& path) {
  struct stat info;
  if (lstat(path.value().c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

// The home trash's folder, whether it exists yet or not.
FilePath HomeTrash() {
  const char* data_home = getenv("XDG_DATA_HOME");
  if (data_home && data_home[0] == '/') return FilePath(data_home).Append("Trash");
  const char* home = getenv("HOME");
  return FilePath(home ? home : "/").Append(".local/share/Trash");
}

// The nearest existing folder at or above `path`.
FilePath ExistingAncestor(FilePath path) {
  while (!DirectoryExists(path) && path.DirName() != path) path = path.DirName();
  return path;
}

// The mount point of the file system that holds `path` (an existing absolute path).
FilePath TopDirectory(const FilePath& path, dev_t device) {
  FilePath top = path;
  for (FilePath parent = top.DirName(); parent != top; parent = top.DirName()) {
    std::optional<dev_t> parent_device = DeviceOf(parent);
    if (!parent_device || *parent_device != device) break;
    top = parent;
  }
  return top;
}

bool MakeTrashFolders(const FilePath& trash) {
  // The folders above (the data home itself, say) may not exist yet either.
  if (!DirectoryExists(trash.DirName()) && !CreateDirectory(trash.DirName())) return false;
  for (const FilePath& folder : {trash, trash.Append("files"), trash.Append("info")}) {
    if (mkdir(folder.value().c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (!DirectoryExists(folder)) return false;
  }
  return true;
}

// The trash on the mount `top` for this user; nullopt when none may be used.
std::optional<FilePath> MountTrash(const FilePath& top) {
  const std::string uid = std::to_string(getuid());
  const FilePath shared = top.Append(".Trash");
  struct stat info;
  if (lstat(shared.value().c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
    const FilePath own = shared.Append(uid);
    if (MakeTrashFolders(own)) return own;
  }
  const FilePath own = top.Append(".Trash-" + uid);
  if (lstat(own.value().c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return std::nullopt;  // a link or a file
  if (!MakeTrashFolders(own)) return std::nullopt;
  if (lstat(own.value().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return std::nullopt;
  return own;
}

// Makes info/<name>.trashinfo with O_EXCL under the first free name; the name is returned.
std::optional<std::string> ClaimInfoFile(const FilePath& trash, const FilePath& item, const std::string& contents) {
  const std::string base_name = item.BaseName().value();
  const std::string extension = item.BaseName().FinalExtension();
  const std::string stem = base_name.substr(0, base_name.size() - extension.size());
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string name = attempt == 1 ? base_name : stem + "." + std::to_string(attempt) + extension;
    // A name taken in files/ by an item without info (left by another program) is not reused either.
    if (DeviceOf(trash.Append("files").Append(name))) continue;
    const FilePath info = trash.Append("info").Append(name + ".trashinfo");
    const int fd =
        RetryOnInterrupt([&] { return open(info.value().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    const bool written = RetryOnInterrupt([&] { return write(fd, contents.data(), contents.size()); }) ==
                         static_cast<ssize_t>(contents.size());
    close(fd);
    if (!written) {
      unlink(info.value().c_str());
      return std::nullopt;
    }
    return name;
  }
  return std::nullopt;
}

}  // namespace

bool MoveToTrash(const FilePath& path, std::string* error) {
  const std::string base_name = path.BaseName().value();
  const FilePath folder = path.empty() ? FilePath() : MakeAbsoluteFilePath(path.DirName());
  const FilePath item = folder.Append(base_name);
  // The root, "." and ".." name no item that could be moved.
  std::optional<dev_t> device;
  if (!folder.empty() && base_name != "/" && base_name != "." && base_name != "..") device = DeviceOf(item);
  if (!device) {
    *error = "The path does not exist: " + path.value();
    return false;
  }

  FilePath trash = HomeTrash();
  std::string recorded_path = item.value();
  if (DeviceOf(ExistingAncestor(trash)) != device || !MakeTrashFolders(trash) || DeviceOf(trash) != device) {
    const FilePath top = TopDirectory(item.DirName(), *device);
    std::optional<FilePath> mount_trash = MountTrash(top);
    if (!mount_trash) {
      *error = "No trash on the file system of: " + path.value();
      return false;
    }
    trash = *mount_trash;
    // Paths in a mount's own trash are relative to its top directory.
    recorded_path = item.value().substr(top.value() == "/" ? 1 : top.value().size() + 1);
  }

  const std::string contents =
      "[Trash Info]\nPath=" + PercentEncodePath(recorded_path) + "\nDeletionDate=" + LocalDeletionDate() + "\n";
  std::optional<std::string> name = ClaimInfoFile(trash, item, contents);
  if (!name) {
    *error = "Could not record the item in the trash: " + path.value();
    return false;
  }
  // rename() never copies: an item on another file system stays where it is.
  if (rename(item.value().c_str(), trash.Append("files").Append(*name).value().c_str()) != 0) {
    const int reason = errno;
    unlink(trash.Append("info").Append(*name + ".trashinfo").value().c_str());
    *error = "Could not move to the trash: " + path.value() + ": " + std::strerror(reason);
    return false;
  }
  return true;
}

}  // namespace base
