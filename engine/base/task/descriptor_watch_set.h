#pragma once

// The descriptors that one thread's task loop waits on itself, for the FdWatcher watches made on that thread:
// an epoll set whose ready members become tasks on the thread's own queue, with no other thread in between.
//
//   uint64_t id = set->Add(fd, EPOLLIN, on_ready);   // 0: the set is closed
//   ... the loop: set->PostReadyEvents(events, count, &source_ready) after a wait on set->descriptor()
//   set->Rearm(id);                                  // after on_ready has run, to hear of the next readiness
//   set->Remove(id);
//
// Members are one-shot: when one is ready its callback is posted once, and it is watched again only after
// Rearm. The loop's own descriptors (its wake-up, its wait source) are in the set too, so that one wait hears
// of everything; nothing is posted for them. Shared by the loop, which waits on it, and the watches, which may outlive
// the loop: when the loop goes it closes the set, and from then on Add returns 0 and the rest does nothing. Any thread
// may add, rearm or remove; only the loop's thread waits.

#include <sys/epoll.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace base::internal {

class DescriptorWatchSet : public RefCountedThreadSafe<DescriptorWatchSet> {
 public:
  // Ready callbacks are posted to `runner`, the loop's queue.
  explicit DescriptorWatchSet(scoped_refptr<SequencedTaskRunner> runner);
  DescriptorWatchSet(const DescriptorWatchSet&) = delete;
  DescriptorWatchSet& operator=(const DescriptorWatchSet&) = delete;

  // The epoll set: readable while a member is ready, so that it can be waited on or nested in another set.
  // Events it reports carry a member's id, kWakeUpTag or kWaitSourceTag.
  int descriptor() const { return epoll_fd_; }
  static constexpr uint64_t kWakeUpTag = 0;
  static constexpr uint64_t kWaitSourceTag = 1;

  // A descriptor that only ends a wait on the set (the loop's wake-up); nothing is posted for it.
  void AddWakeUpDescriptor(int fd);
  // The loop's wait source's descriptor (-1: none), replacing the one before. One-shot like a member: once a
  // wait has reported it, it is watched again only after RearmWaitSource, so that a loop nested in the
  // source's run (which must not run the source) does not find it ready over and over.
  void SetWaitSourceDescriptor(int fd);
  void RearmWaitSource();

  // `events` are epoll's flags. Stops the process when `fd` cannot be watched (not open, or not pollable).
  uint64_t Add(int fd, uint32_t events, RepeatingClosure on_ready);
  void Rearm(uint64_t id);
  void Remove(uint64_t id);
  bool empty() const { return member_count_.load(std::memory_order_relaxed) == 0; }

  // Posts the callbacks of the members that `events` (from a wait on descriptor()) report, in that order, and
  // sets `*wait_source_ready` when they report the wait source. Returns how many it posted.
  int PostReadyEvents(const epoll_event* events, int count, bool* wait_source_ready);

  void Close();

 private:
  friend class RefCountedThreadSafe<DescriptorWatchSet>;
  ~DescriptorWatchSet();

  struct Member {
    int fd;
    uint32_t events;
    RepeatingClosure on_ready;
  };

  const scoped_refptr<SequencedTaskRunner> runner_;
  const int epoll_fd_;
  std::mutex mutex_;
  bool closed_ = false;
  uint64_t next_id_ = kWaitSourceTag + 1;
  int wait_source_fd_ = -1;  // the loop's thread only
  std::map<uint64_t, Member> members_;
  std::atomic<size_t> member_count_{0};
};

}  // namespace base::internal
