/*
 * Tracks, signals and waits for processes by pid, with a pid file descriptor where the kernel
 * gives one. A Process owns that descriptor, which ties signals to one process even if its pid is
 * used again. Terminate() sends signals and then uses the wait loop; the loop saves its result in
 * the object, so later waits return at once. Closing or destroying a Process neither ends nor
 * reaps the process itself.
 */
#include "engine/base/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_number_conversions.h"

namespace base {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How long Terminate(..., wait = true) lets a process handle SIGTERM before it uses SIGKILL.
constexpr milliseconds kTerminateGracePeriod{2000};
// Polling step where no pid file descriptor can be had (process already gone or an old kernel).
constexpr milliseconds kPollStep{5};

// Called through syscall(): the C library's own wrappers are too new to count on, and its header on this
// system lacks C linkage for C++.
int OpenPidFd(ProcessId pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int SendSignalThroughPidFd(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Follows the shell's convention for signals: death by SIGKILL (9) gives 137, while a plain exit
// with 3 gives 3.
int ExitCodeFromStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ProcessId GetCurrentProcId() { return getpid(); }

bool IsCurrentProcessElevated() { return geteuid() == 0; }

ProcessId GetParentProcessId(ProcessId process) {
  if (process == getpid()) return getppid();
  std::string stat;
  if (!ReadFileToString(FilePath("/proc/" + NumberToString(process) + "/stat"), &stat)) return kNullProcessId;
  // "pid (command) state ppid ...": the command may hold spaces and parentheses, so read from the last ')'.
  const size_t command_end = stat.rfind(')');
  // In "42 (my app) S 7 1", the last ')' plus 4 lands on the 7. The size check keeps substr() from
  // throwing on text that is cut off.
  if (command_end == std::string::npos || command_end + 4 > stat.size()) return kNullProcessId;
  std::string_view rest = std::string_view(stat).substr(command_end + 4);  // past ") S "
  rest = rest.substr(0, rest.find(' '));
  int parent = 0;
  return StringToInt(rest, &parent) ? parent : kNullProcessId;
}

Process::Process(ProcessId pid) : pid_(pid) {
  // The current process gets no descriptor, since Terminate() and the waits refuse it.
  if (pid_ == getpid()) {
    is_current_ = true;
  } else if (pid_ > 0) {
    pidfd_ = OpenPidFd(pid_);
  }
}

// The source is left empty, so only one object closes the descriptor.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, kNullProcessId)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      is_current_(std::exchange(other.is_current_, false)),
      exited_(std::exchange(other.exited_, false)),
      exit_code_(std::exchange(other.exit_code_, -1)),
      termination_signal_(std::exchange(other.termination_signal_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, kNullProcessId);
    pidfd_ = std::exchange(other.pidfd_, -1);
    is_current_ = std::exchange(other.is_current_, false);
    exited_ = std::exchange(other.exited_, false);
    exit_code_ = std::exchange(other.exit_code_, -1);
    termination_signal_ = std::exchange(other.termination_signal_, 0);
  }
  return *this;
}

Process::~Process() { Close(); }

Process Process::Current() { return Process(getpid()); }

void Process::Close() {
  if (pidfd_ >= 0) close(std::exchange(pidfd_, -1));
  pid_ = kNullProcessId;
  is_current_ = false;
  exited_ = false;
  exit_code_ = -1;
  termination_signal_ = 0;
}

Process Process::Duplicate() const {
  Process copy;
  copy.pid_ = pid_;
  // Each copy closes its own descriptor. The rest is a snapshot: the copy that reaps a child
  // learns its exit code, and another copy that waits later finds only that it ended, with code
  // -1.
  copy.pidfd_ = pidfd_ >= 0 ? fcntl(pidfd_, F_DUPFD_CLOEXEC, 0) : -1;
  copy.is_current_ = is_current_;
  copy.exited_ = exited_;
  copy.exit_code_ = exit_code_;
  copy.termination_signal_ = termination_signal_;
  return copy;
}

bool Process::Terminate(int exit_code, bool wait) {
  if (!IsValid() || is_current_) return false;
  if (exited_) return true;
  const auto send = [&](int signal) {
    return pidfd_ >= 0 ? SendSignalThroughPidFd(pidfd_, signal) == 0 : kill(pid_, signal) == 0;
  };
  if (!send(SIGTERM)) return false;
  // Without wait, true means only that SIGTERM was sent; the process may still be running.
  if (!wait) return true;
  if (WaitForExitWithTimeout(kTerminateGracePeriod, nullptr)) return true;
  send(SIGKILL);
  return WaitForExit(nullptr);
}

bool Process::WaitForExit(int* exit_code) { return WaitForExitWithTimeout(milliseconds::max(), exit_code); }

bool Process::WaitForExitWithTimeout(milliseconds timeout, int* exit_code) {
  if (!IsValid() || is_current_) return false;
  const bool forever = timeout == milliseconds::max();
  // Adding milliseconds::max() to the current time would overflow, so an endless wait is handled
  // apart.
  const auto deadline = forever ? steady_clock::time_point::max() : steady_clock::now() + timeout;

  while (!exited_) {
    int status = 0;
    // WNOHANG keeps the call from blocking past the deadline. The pid as result means a child was
    // reaped, 0 a child still running, and ECHILD that there is no such child to reap, though the
    // process may be alive.
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == pid_) {
      RecordStatus(status);
      break;
    }
    if (reaped < 0 && errno == EINTR) continue;
    if (reaped < 0 && errno != ECHILD) return false;
    const bool is_child = reaped == 0;

    if (!is_child && pidfd_ < 0 && kill(pid_, 0) != 0 && errno == ESRCH) {
      exited_ = true;  // not ours and gone: the exit code cannot be known
      break;
    }

    const auto now = steady_clock::now();
    if (!forever && now >= deadline) return false;
    // Rounding up turns 0.4 ms left into a 1 ms poll; a zero timeout would spin until the
    // deadline.
    const milliseconds remaining = forever ? milliseconds::max() : std::chrono::ceil<milliseconds>(deadline - now);

    if (pidfd_ >= 0) {
      // The pid file descriptor becomes readable when the process ends, child or not.
      pollfd poll_fd{pidfd_, POLLIN, 0};
      // The cap keeps the value within an int. It is about 12 days, and a longer wait just goes
      // round the loop again.
      const int timeout_ms = forever ? -1 : static_cast<int>(std::min<int64_t>(remaining.count(), 1 << 30));
      const int ready = poll(&poll_fd, 1, timeout_ms);
      if (ready < 0 && errno != EINTR) return false;
      // No status can be read for a process that is not a child, so exit_code_ keeps its -1.
      if (ready > 0 && !is_child) exited_ = true;
      continue;  // a child is reaped by the waitpid() above
    }
    if (is_child && forever) {
      // With no deadline and no descriptor, a blocking waitpid() saves the repeated short sleeps
      // used below.
      const pid_t result = waitpid(pid_, &status, 0);
      if (result == pid_)
        RecordStatus(status);
      else if (errno != EINTR)
        return false;
      continue;
    }
    std::this_thread::sleep_for(std::min(remaining, kPollStep));
  }
  if (exit_code) *exit_code = exit_code_;
  return true;
}

void Process::RecordStatus(int status) {
  exited_ = true;
  exit_code_ = ExitCodeFromStatus(status);
  termination_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace base
