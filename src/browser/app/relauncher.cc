#include "src/browser/app/relauncher.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string_view>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"
#include "engine/base/logging.h"
#include "engine/base/process/launch.h"
#include "engine/base/process/process.h"
#include "engine/base/strings/string_number_conversions.h"

namespace browser {
namespace {

// Where the parent's handle sits in the helper: the first descriptor after the standard streams.
constexpr int kParentHandleFd = 3;

constexpr char kNoOwnHandleText[] = "Cannot take a handle on this process";

// Called through syscall(): the C library's wrappers are too new to count on.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int SendSignalThroughPidFd(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

struct HelperCommandLine {
  Relauncher::Arguments own;
  Relauncher::Arguments application;
};

// Splits the entries after the process type at the first separator; later separators are the application's.
HelperCommandLine SplitHelperCommandLine(const Relauncher::Arguments& arguments) {
  HelperCommandLine split;
  bool in_application = false;
  for (size_t i = 2; i < arguments.size(); ++i) {
    if (!in_application && arguments[i] == kRelauncherArgumentSeparator) {
      in_application = true;
      continue;
    }
    (in_application ? split.application : split.own).push_back(arguments[i]);
  }
  return split;
}

// The descriptor that the parent handed over, when the own arguments name one.
std::optional<int> ParentHandleFd(const Relauncher::Arguments& own) {
  for (const std::string& argument : own) {
    std::string_view text(argument);
    if (!text.starts_with(kParentHandleSwitchPrefix)) continue;
    int fd = -1;
    if (base::StringToInt(text.substr(sizeof(kParentHandleSwitchPrefix) - 1), &fd) && fd >= 0) return fd;
  }
  return std::nullopt;
}

// Blocks until the process behind `fd` has ended. A descriptor that is not a process handle (the helper
// started by hand, with something else open there) is treated as no handle: the application then starts at
// once rather than the helper waiting on something that may never end.
// Only a process handle is the helper's to close: any other descriptor (a standard stream, say) is left as it
// is, for the application inherits the standard streams.
void WaitForParent(std::optional<int> fd) {
  if (!fd) {
    LOG(ERROR) << kNoParentText;
    return;
  }
  if (*fd <= STDERR_FILENO) {
    LOG(ERROR) << kNoParentText << ": descriptor " << *fd << " is a standard stream, not a process handle";
    return;
  }
  // Signal 0 only asks whether the handle is a live process's.
  if (SendSignalThroughPidFd(*fd, 0) != 0 && errno != EPERM) {
    if (errno == ESRCH) {  // a process handle whose process has ended already
      close(*fd);
      return;
    }
    LOG(ERROR) << kNoParentText << ": descriptor " << *fd << " is not a process handle";
    return;
  }
  pollfd ended = {.fd = *fd, .events = POLLIN, .revents = 0};
  while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
  close(*fd);
}

}  // namespace

Relauncher::Arguments Relauncher::BuildHelperArguments(const base::FilePath& helper, int parent_handle_fd,
                                                       const Arguments& application) {
  Arguments arguments = {helper.value(), kRelauncherTypeArgument, kNoSandboxArgument,
                         kParentHandleSwitchPrefix + std::to_string(parent_handle_fd), kRelauncherArgumentSeparator};
  arguments.insert(arguments.end(), application.begin(), application.end());
  return arguments;
}

bool Relauncher::RelaunchApp(const Arguments& application) {
  base::FilePath helper;
  if (!base::PathService::Get(base::FILE_CHILD_PROCESS_EXE, &helper)) {
    LOG(ERROR) << kNoHelperText;
    return false;
  }
  const int own_handle = OpenPidFd(getpid());
  if (own_handle < 0) {
    PLOG(ERROR) << kNoOwnHandleText;
    return false;
  }
  base::LaunchOptions options;
  options.fds_to_remap = {{own_handle, kParentHandleFd}};
  const base::Process process =
      base::LaunchProcess(BuildHelperArguments(helper, kParentHandleFd, application), options);
  close(own_handle);
  if (!process.IsValid()) {
    LOG(ERROR) << kHelperLaunchFailedText;
    return false;
  }
  // The helper is not waited for: it outlives this process by design.
  return true;
}

int Relauncher::RunRelaunchHelper(int argc, const char* const* argv) {
  Arguments arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  if (arguments.size() < 4 || arguments[1] != kRelauncherTypeArgument) {
    LOG(ERROR) << kBadCommandLineText;
    return kRelauncherFailureExitCode;
  }
  const HelperCommandLine split = SplitHelperCommandLine(arguments);
  // Checked before the wait: with nothing to start, waiting for the parent would only hold the helper (and
  // whoever started it by hand) up.
  if (split.application.empty()) {
    LOG(ERROR) << kNothingToRelaunchText;
    return kRelauncherFailureExitCode;
  }
  WaitForParent(ParentHandleFd(split.own));
  // The application gets none of this process's descriptors beyond the standard streams (LaunchProcess
  // closes the rest), and the helper ends without waiting for it.
  if (!base::LaunchProcess(split.application, base::LaunchOptions()).IsValid()) {
    LOG(ERROR) << kAppLaunchFailedText;
    return kRelauncherFailureExitCode;
  }
  return kRelauncherSuccessExitCode;
}

}  // namespace browser
