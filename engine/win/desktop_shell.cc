#include "engine/win/desktop_shell.h"

#include <mutex>
#include <utility>

#include "engine/base/files/file_util.h"

namespace win {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<ShellRequest>& Requests() {
  static auto* requests = new std::vector<ShellRequest>();
  return *requests;
}

void Record(ShellRequest request) {
  std::lock_guard lock(Lock());
  Requests().push_back(std::move(request));
}

}  // namespace

std::string ShellOpenPath(const base::FilePath& path) {
  Record({ShellRequest::Kind::kOpenPath, path.value()});
  if (path.empty() || !base::PathExists(path)) return "Failed to open path";
  return "";
}

bool ShellShowItemInFolder(const base::FilePath& path) {
  Record({ShellRequest::Kind::kShowItemInFolder, path.value()});
  return !path.empty() && base::PathExists(path);
}

std::string ShellOpenUrl(const std::string& url, bool activate, const base::FilePath& working_directory,
                         bool log_usage) {
  Record({ShellRequest::Kind::kOpenUrl, url, activate, working_directory, log_usage});
  if (url.empty()) return "Invalid URL";
  return "";
}

void MessageBeep() { Record({ShellRequest::Kind::kBeep, ""}); }

std::vector<ShellRequest> DesktopShellRequests() {
  std::lock_guard lock(Lock());
  return Requests();
}

void ClearDesktopShellRequests() {
  std::lock_guard lock(Lock());
  Requests().clear();
}

}  // namespace win
