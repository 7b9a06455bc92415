#include "engine/crash/client_process_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/base/logging.h"
#include "engine/crash/handler_clients.h"

namespace crash {

ClientProcessWatcher::~ClientProcessWatcher() {
  Release();
  if (client_fd_ >= 0) close(client_fd_);
  if (release_fd_ >= 0) close(release_fd_);
}

bool ClientProcessWatcher::Initialize(const base::Process& client) {
  CHECK_LT(client_fd_, 0) << "a watcher watches one client";
  if (!client.IsValid() || client.is_current()) return false;
  // A handle of our own on the same process: the pid file descriptor keeps naming this process even when
  // its id is given to another one later.
  const int client_fd = static_cast<int>(syscall(SYS_pidfd_open, client.Pid(), 0));
  if (client_fd < 0) return false;
  const int release_fd = eventfd(0, EFD_CLOEXEC);
  if (release_fd < 0) {
    PLOG(ERROR) << "eventfd";
    close(client_fd);
    return false;
  }
  client_fd_ = client_fd;
  release_fd_ = release_fd;
  return true;
}

void ClientProcessWatcher::Start() {
  CHECK_GE(client_fd_, 0) << "Start() needs a successful Initialize()";
  CHECK(!thread_.joinable()) << "the watcher has been started already";
  internal::AddWatchedClient();
  thread_ = std::thread(&ClientProcessWatcher::Watch, this);
}

void ClientProcessWatcher::Release() {
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  while (write(release_fd_, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
  thread_.join();
}

void ClientProcessWatcher::Watch() {
  pollfd fds[2] = {{client_fd_, POLLIN, 0}, {release_fd_, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
    if (errno != EINTR) {
      // Without a working poll the client cannot be watched; not waiting is better than waiting forever.
      PLOG(ERROR) << "cannot watch the crash handler's client";
      break;
    }
  }
  internal::RemoveWatchedClient();
}

}  // namespace crash
