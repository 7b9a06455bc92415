#include "engine/base/files/base_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"

namespace base {
namespace {

bool GetExecutablePath(FilePath* result) {
  std::string buffer(256, '\0');
  while (true) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  *result = FilePath(buffer);
  return true;
}

bool GetHomeDirectory(FilePath* result) {
  if (const char* home = getenv("HOME"); home && *home) {
    *result = FilePath(home);
    return true;
  }
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      !*found->pw_dir) {
    return false;
  }
  *result = FilePath(found->pw_dir);
  return true;
}

// An XDG base directory: the variable when it holds an absolute path (the XDG rules say relative values
// are to be ignored), else the fallback under the home directory.
bool GetXdgDirectory(const char* variable, std::string_view fallback_under_home, FilePath* result) {
  if (const char* value = getenv(variable); value && value[0] == '/') {
    *result = FilePath(value);
    return true;
  }
  FilePath home;
  if (!GetHomeDirectory(&home)) return false;
  *result = home.Append(fallback_under_home);
  return true;
}

// Reads a user directory such as XDG_DOWNLOAD_DIR="$HOME/Downloads" from user-dirs.dirs, whose values are
// either "$HOME/..." or an absolute path. A value that is the home directory itself means "not set".
bool ReadUserDirectory(std::string_view name, const FilePath& home, FilePath* result) {
  FilePath config;
  std::string contents;
  if (!GetXdgDirectory("XDG_CONFIG_HOME", ".config", &config) ||
      !ReadFileToStringWithMaxSize(config.Append("user-dirs.dirs"), &contents, 64 * 1024)) {
    return false;
  }
  for (const std::string& line : SplitString(contents, "\n", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    const std::string_view text(line);
    if (!text.starts_with(name) || text.substr(name.size()).substr(0, 2) != "=\"" || !text.ends_with('"')) continue;
    std::string_view value = text.substr(name.size() + 2, text.size() - name.size() - 3);
    FilePath path;
    if (value.starts_with("$HOME")) {
      value.remove_prefix(5);
      path = home.Append(value);
    } else if (value.starts_with('/')) {
      path = FilePath(value);
    } else {
      continue;
    }
    if (path.StripTrailingSeparators() == home.StripTrailingSeparators()) return false;
    *result = path;
    return true;
  }
  return false;
}

// A user folder: its XDG variable when it holds an absolute path, else its line in user-dirs.dirs, else the
// folder of the usual English name in the home directory.
bool GetUserDirectory(const char* variable, std::string_view fallback_under_home, FilePath* result) {
  if (const char* value = getenv(variable); value && value[0] == '/') {
    *result = FilePath(value);
    return true;
  }
  FilePath home;
  if (!GetHomeDirectory(&home)) return false;
  if (ReadUserDirectory(variable, home, result)) return true;
  *result = home.Append(fallback_under_home);
  return true;
}

}  // namespace

bool BasePathProvider(int key, FilePath* result) {
  switch (key) {
    case FILE_EXE:
    case FILE_CHILD_PROCESS_EXE:
      return GetExecutablePath(result);
    case DIR_EXE:
    case DIR_ASSETS: {
      FilePath executable;
      if (!GetExecutablePath(&executable)) return false;
      *result = executable.DirName();
      return true;
    }
    case DIR_CURRENT:
      return GetCurrentDirectory(result);
    case DIR_TEMP:
      return GetTempDir(result);
    case DIR_HOME:
      return GetHomeDirectory(result);
    case DIR_APP_DATA:
      return GetXdgDirectory("XDG_CONFIG_HOME", ".config", result);
    case DIR_CACHE:
      return GetXdgDirectory("XDG_CACHE_HOME", ".cache", result);
    case DIR_LOGS:
    case DIR_USER_STATE:
      return GetXdgDirectory("XDG_STATE_HOME", ".local/state", result);
    case DIR_DEFAULT_DOWNLOADS:
      return GetUserDirectory("XDG_DOWNLOAD_DIR", "Downloads", result);
    case DIR_USER_DESKTOP:
      return GetUserDirectory("XDG_DESKTOP_DIR", "Desktop", result);
    case DIR_USER_DOCUMENTS:
      return GetUserDirectory("XDG_DOCUMENTS_DIR", "Documents", result);
    case DIR_USER_MUSIC:
      return GetUserDirectory("XDG_MUSIC_DIR", "Music", result);
    case DIR_USER_PICTURES:
      return GetUserDirectory("XDG_PICTURES_DIR", "Pictures", result);
    case DIR_USER_VIDEOS:
      return GetUserDirectory("XDG_VIDEOS_DIR", "Videos", result);
    default:
      return false;
  }
}

}  // namespace base
