/*
 * Keeps an epoll set and a map from ids to callbacks in step, and turns the events of a wait into
 * tasks on the loop's runner. Add registers a one-shot member under a new id, PostReadyEvents
 * looks up reported ids and posts their callbacks, and Rearm enables a member again. The mutex
 * guards the map, the id counter and the closed flag, while the wait source is kept outside it for
 * the loop's thread alone.
 */
#include "engine/base/task/descriptor_watch_set.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/logging.h"

namespace base::internal {

DescriptorWatchSet::DescriptorWatchSet(scoped_refptr<SequencedTaskRunner> runner)
    : runner_(std::move(runner)), epoll_fd_(epoll_create1(EPOLL_CLOEXEC)) {
  CHECK(epoll_fd_ >= 0) << "epoll_create1: " << std::strerror(errno);
}

DescriptorWatchSet::~DescriptorWatchSet() { close(epoll_fd_); }

void DescriptorWatchSet::AddWakeUpDescriptor(int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kWakeUpTag;
  CHECK(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) == 0)
      << "watching the wake-up descriptor " << fd << ": " << std::strerror(errno);
}

void DescriptorWatchSet::SetWaitSourceDescriptor(int fd) {
  if (wait_source_fd_ >= 0) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, wait_source_fd_, nullptr);
  wait_source_fd_ = fd;
  if (fd < 0) return;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.u64 = kWaitSourceTag;
  CHECK(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) == 0)
      << "watching the wait source's descriptor " << fd << ": " << std::strerror(errno);
}

// A report leaves the descriptor registered but disabled, so modifying it with the same flags is
// enough to enable it. If it is still readable, the next wait reports it at once.
void DescriptorWatchSet::RearmWaitSource() {
  if (wait_source_fd_ < 0) return;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.u64 = kWaitSourceTag;
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, wait_source_fd_, &event);
}

uint64_t DescriptorWatchSet::Add(int fd, uint32_t events, RepeatingClosure on_ready) {
  std::lock_guard lock(mutex_);
  if (closed_) return 0;
  // Ids are not reused, so a late event or Rearm for a removed member cannot reach a newer one,
  // even if the descriptor number is the same.
  const uint64_t id = next_id_++;
  epoll_event event{};
  event.events = events | EPOLLONESHOT;
  event.data.u64 = id;
  // The descriptor can be reported as soon as this succeeds, before the member is stored.
  // PostReadyEvents needs the same mutex, so it cannot look up the id until the map has it.
  CHECK(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) == 0)
      << "watching descriptor " << fd << ": " << std::strerror(errno);
  members_.emplace(id, Member{fd, events, std::move(on_ready)});
  member_count_.store(members_.size(), std::memory_order_relaxed);
  return id;
}

void DescriptorWatchSet::Rearm(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it == members_.end()) return;
  epoll_event event{};
  event.events = it->second.events | EPOLLONESHOT;
  event.data.u64 = id;
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, it->second.fd, &event);
}

void DescriptorWatchSet::Remove(uint64_t id) {
  RepeatingClosure on_ready;  // released outside the lock: it may hold the last reference to its watch
  std::lock_guard lock(mutex_);
  auto it = members_.find(id);
  if (it == members_.end()) return;
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  on_ready = std::move(it->second.on_ready);
  members_.erase(it);
  member_count_.store(members_.size(), std::memory_order_relaxed);
}

int DescriptorWatchSet::PostReadyEvents(const epoll_event* events, int count, bool* wait_source_ready) {
  std::vector<RepeatingClosure> ready;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) {
      if (events[i].data.u64 == kWaitSourceTag) *wait_source_ready = true;
      // The two reserved tags are never found here because member ids start above them. An event
      // fetched before its member was removed finds nothing either.
      auto it = members_.find(events[i].data.u64);
      if (it != members_.end()) ready.push_back(it->second.on_ready);
    }
  }
  // Posted from copies after the lock is released, so the runner is not called with the mutex
  // held. A member removed after the copy still has its callback posted.
  for (RepeatingClosure& on_ready : ready) runner_->PostTask(std::move(on_ready));
  return static_cast<int>(ready.size());
}

void DescriptorWatchSet::Close() {
  std::map<uint64_t, Member> members;  // released outside the lock
  std::lock_guard lock(mutex_);
  // Set under the same lock as the swap, so a concurrent Add either has its member taken out here
  // or sees the flag and returns 0.
  closed_ = true;
  members.swap(members_);
  member_count_.store(0, std::memory_order_relaxed);
}

}  // namespace base::internal
