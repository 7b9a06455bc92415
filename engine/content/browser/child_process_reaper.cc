/*
 * Keeps a table of watched children, shared under one mutex between the calling threads and a
 * single detached thread. Watch adds a child's pid file descriptor to an epoll set; the thread
 * wakes when the child ends, collects its status, removes the entry and posts the result to the
 * watching sequence. Terminate and EndWithGrace only send signals and record what the thread needs
 * later: the exit code to report, or the deadline for a forced end.
 */
#include "engine/content/browser/child_process_reaper.h"

#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace content {
namespace {

int OpenPidFd(base::ProcessId pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int SignalThroughPidFd(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// An exit code as the child gave it: the kernel keeps 8 bits, so exit(-1) reads 255 and is reported as -1,
// the value the child passed.
int32_t SignedExitCode(int status) { return static_cast<int8_t>(status & 0xFF); }

}  // namespace

// mutex_ guards next_id_ and children_. The thread uses `this` for as long as the process runs, so
// a Core must never be destroyed.
class ChildProcessReaper::Core {
 public:
  Core() : epoll_fd_(epoll_create1(EPOLL_CLOEXEC)), wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    CHECK(epoll_fd_ >= 0 && wake_fd_ >= 0) << "the child-process reaper: " << std::strerror(errno);
    epoll_event event{};
    event.events = EPOLLIN;
    // 0 marks the wake descriptor in the epoll events; watch ids start at 1 and can't collide with
    // it.
    event.data.u64 = 0;
    CHECK(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event) == 0);
    std::thread([this] { Run(); }).detach();
  }

  uint64_t Watch(base::ProcessId pid, EndCallback on_end) {
    scoped_refptr<base::SequencedTaskRunner> runner = base::SequencedTaskRunner::CurrentDefaultHandle::Get();
    const int pidfd = OpenPidFd(pid);
    if (pidfd < 0) {
      runner->PostTask(
          base::BindOnce(std::move(on_end), ChildProcessTerminationInfo{base::TERMINATION_STATUS_LAUNCH_FAILED, -1}));
      return 0;
    }
    // Held until the descriptor is registered. A child that has already ended makes its event
    // ready at once, and Reap must then wait for a complete entry.
    std::lock_guard lock(mutex_);
    const uint64_t id = next_id_++;
    Child& child = children_[id];
    child.pid = pid;
    child.pidfd = pidfd;
    child.runner = std::move(runner);
    child.on_end = std::move(on_end);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = id;
    CHECK(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, pidfd, &event) == 0) << std::strerror(errno);
    return id;
  }

  bool Terminate(uint64_t id, int32_t exit_code) {
    std::lock_guard lock(mutex_);
    auto it = children_.find(id);
    if (it == children_.end() || it->second.reaped) return false;
    // Signalling under the lock keeps Reap from closing the descriptor in between, after which its
    // number could belong to another file. The code is recorded only if the signal was sent.
    if (SignalThroughPidFd(it->second.pidfd, SIGKILL) != 0) return false;
    it->second.requested_code = exit_code;
    return true;
  }

  void EndWithGrace(uint64_t id, EndCallback on_end) {
    std::lock_guard lock(mutex_);
    auto it = children_.find(id);
    if (it == children_.end()) return;
    it->second.on_end = std::move(on_end);
    // With nobody to tell, the reference to the task runner is released now rather than when the
    // child ends.
    if (!it->second.on_end) it->second.runner = nullptr;
    SignalThroughPidFd(it->second.pidfd, SIGTERM);
    it->second.force_at = base::TimeTicks::Now() + kGracePeriod;
    // Wakes the thread so it works out its timeout again. Without this, a thread waiting with no
    // deadline would sleep past the grace period.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = write(wake_fd_, &one, sizeof one);
  }

 private:
  struct Child {
    base::ProcessId pid = base::kNullProcessId;
    int pidfd = -1;
    scoped_refptr<base::SequencedTaskRunner> runner;
    EndCallback on_end;
    std::optional<int32_t> requested_code;
    std::optional<base::TimeTicks> force_at;
    bool reaped = false;
  };

  int NextTimeoutMs() {
    std::lock_guard lock(mutex_);
    std::optional<base::TimeTicks> first;
    for (const auto& [id, child] : children_) {
      if (child.force_at && (!first || *child.force_at < *first)) first = child.force_at;
    }
    if (!first) return -1;
    const int64_t ms = (*first - base::TimeTicks::Now()).InMilliseconds();
    // The added millisecond covers a dropped fraction, so the wait doesn't end just short of the
    // deadline. With 1999 ms left it waits 2000; a deadline 5 ms past gives -4, clamped to 0.
    return static_cast<int>(std::clamp<int64_t>(ms + 1, 0, 60000));
  }

  void ForceOverdue() {
    std::lock_guard lock(mutex_);
    const base::TimeTicks now = base::TimeTicks::Now();
    for (auto& [id, child] : children_) {
      if (child.force_at && *child.force_at <= now && !child.reaped) {
        SignalThroughPidFd(child.pidfd, SIGKILL);
        // Clearing the deadline limits this to one SIGKILL. A past deadline left in place would
        // make every timeout 0 and spin the loop until the child is reaped.
        child.force_at.reset();
      }
    }
  }

  void Reap(uint64_t id) {
    // Declared outside the locked block, so a callback or runner that was not handed on is
    // destroyed after the mutex is released.
    Child child;
    {
      std::lock_guard lock(mutex_);
      auto it = children_.find(id);
      if (it == children_.end()) return;
      siginfo_t info{};
      // This wait has no WNOHANG and runs under the lock, but it doesn't stall: the descriptor
      // becomes readable only once the child has ended.
      if (base::RetryOnInterrupt(
              [&] { return waitid(static_cast<idtype_t>(P_PIDFD), it->second.pidfd, &info, WEXITED); }) != 0) {
        LOG(ERROR) << "Lost track of child process " << it->second.pid << ": " << std::strerror(errno);
      }
      it->second.reaped = true;
      // Removed explicitly because epoll forgets a closed descriptor by itself only when no
      // duplicate of it is open.
      epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second.pidfd, nullptr);
      close(it->second.pidfd);
      child = std::move(it->second);
      children_.erase(it);
      child.force_at.reset();
      ChildProcessTerminationInfo end;
      // A code given to Terminate takes precedence over whatever status the kernel reports.
      if (child.requested_code) {
        end = {base::TERMINATION_STATUS_PROCESS_WAS_KILLED, *child.requested_code};
      } else if (info.si_code == CLD_EXITED) {
        end = {TerminationStatusOfExit(info.si_status, 0), SignedExitCode(info.si_status)};
      } else {
        // An end by signal is reported as 128 plus the signal number: SIGKILL (9) gives 137,
        // SIGSEGV (11) gives 139.
        end = {TerminationStatusOfExit(128 + info.si_status, info.si_status), 128 + info.si_status};
      }
      if (child.on_end && child.runner) child.runner->PostTask(base::BindOnce(std::move(child.on_end), end));
    }
  }

  void Run() {
    pthread_setname_np(pthread_self(), "ChildReaper");
    epoll_event events[32];
    while (true) {
      // The timeout is computed inside the lambda, so a retry after an interruption uses the time
      // that is left then.
      const int count = base::RetryOnInterrupt([&] { return epoll_wait(epoll_fd_, events, 32, NextTimeoutMs()); });
      CHECK(count >= 0) << "epoll_wait: " << std::strerror(errno);
      for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == 0) {
          uint64_t drained;
          // Reading resets the eventfd's counter; otherwise the level-triggered epoll would report
          // it again on each pass.
          [[maybe_unused]] ssize_t ignored = read(wake_fd_, &drained, sizeof drained);
          continue;
        }
        Reap(events[i].data.u64);
      }
      // Runs after the events, so a child whose end is in this batch is reaped before deadlines
      // are checked.
      ForceOverdue();
    }
  }

  const int epoll_fd_;
  const int wake_fd_;
  std::mutex mutex_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, Child> children_;
};

ChildProcessReaper& ChildProcessReaper::Get() {
  static ChildProcessReaper* const reaper = new ChildProcessReaper();  // never destroyed: children outlive main()
  return *reaper;
}

ChildProcessReaper::ChildProcessReaper() : core_(new Core()) {}

uint64_t ChildProcessReaper::Watch(base::ProcessId pid, EndCallback on_end) {
  return core_->Watch(pid, std::move(on_end));
}

bool ChildProcessReaper::Terminate(uint64_t watch, int32_t exit_code) { return core_->Terminate(watch, exit_code); }

void ChildProcessReaper::EndWithGrace(uint64_t watch, EndCallback on_end) {
  core_->EndWithGrace(watch, std::move(on_end));
}

}  // namespace content
