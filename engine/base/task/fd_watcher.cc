/*
 * Runs a callback on the sequence that made the watch each time a descriptor is ready. Watch
 * registers with the current thread's loop if that offers a DescriptorWatchSet, and otherwise with
 * one process-wide epoll thread that posts to the sequence's runner. Either way the registration
 * is one-shot: it is armed again only after the callback has run, so runs of one watch do not pile
 * up. The reference-counted State keeps the descriptor and callback alive for tasks already
 * posted, and its `stopped` flag turns those tasks into no-ops once the watch is gone.
 */
#include "engine/base/task/fd_watcher.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/descriptor_watch_set.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/task_runner.h"

namespace base {

// One watch, shared by its owner and the tasks the epoll thread posts.
class FdWatcher::State : public RefCountedThreadSafe<State> {
 public:
  State(int fd, uint32_t events, RepeatingClosure callback)
      : fd(fd),
        events(events),
        callback(std::move(callback)),
        runner(SequencedTaskRunner::CurrentDefaultHandle::Get()) {}

  const int fd;  // the watch's own duplicate
  const uint32_t events;
  const RepeatingClosure callback;
  const scoped_refptr<SequencedTaskRunner> runner;
  // Set on the watching sequence once the watch is registered, before its first callback can run.
  uint64_t id = 0;
  std::atomic<bool> stopped{false};

 private:
  friend class RefCountedThreadSafe<State>;
  // Runs when the last reference goes, which may be that of a posted task, so the descriptor
  // number cannot be reused while a task or registry still refers to it.
  ~State() { ::close(fd); }
};

namespace {

class EpollThread {
 public:
  static EpollThread& Get() {
    static EpollThread* const instance = new EpollThread();  // never destroyed: watches may outlive main()
    return *instance;
  }

  uint64_t Add(scoped_refptr<FdWatcher::State> state) {
    std::lock_guard lock(mutex_);
    const uint64_t id = next_id_++;
    epoll_event event{};
    event.events = state->events | EPOLLONESHOT;
    event.data.u64 = id;
    // An event may arrive before the watch is in the map, but Run takes the mutex for its lookup
    // and so waits until Add has finished. A wait already in progress notices the new descriptor
    // without being woken.
    CHECK(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, state->fd, &event) == 0)
        << "watching descriptor " << state->fd << ": " << std::strerror(errno);
    watches_.emplace(id, std::move(state));
    return id;
  }

  void Remove(uint64_t id) {
    scoped_refptr<FdWatcher::State> state;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    state = std::move(it->second);
    watches_.erase(it);
    state->stopped.store(true);
    // Explicit because closing the duplicate would not end the registration while the caller's
    // original still keeps the same open file alive. `state` holds the duplicate open until this
    // is done.
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, state->fd, nullptr);
  }

  void Rearm(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    epoll_event event{};
    event.events = it->second->events | EPOLLONESHOT;
    event.data.u64 = id;
    epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, it->second->fd, &event);
  }

 private:
  EpollThread() : epoll_fd_(epoll_create1(EPOLL_CLOEXEC)) {
    CHECK(epoll_fd_ >= 0) << "epoll_create1: " << std::strerror(errno);
    // Started in the constructor's body, when the mutex and map it uses are already initialized.
    // Detaching is possible because the instance is never destroyed.
    std::thread([this] { Run(); }).detach();
  }

  static void RunCallback(scoped_refptr<FdWatcher::State> state, uint64_t id) {
    // The watch may have been destroyed between the post and this run.
    if (state->stopped.load()) return;
    state->callback.Run();
    // The callback may have stopped the watch; Rearm then finds nothing.
    if (!state->stopped.load()) Get().Rearm(id);
  }

  void Run() {
    pthread_setname_np(pthread_self(), "FdWatcher");
    epoll_event events[64];
    while (true) {
      const int count = RetryOnInterrupt([&] { return epoll_wait(epoll_fd_, events, 64, -1); });
      CHECK(count >= 0) << "epoll_wait: " << std::strerror(errno);
      for (int i = 0; i < count; ++i) {
        const uint64_t id = events[i].data.u64;
        scoped_refptr<FdWatcher::State> state;
        {
          std::lock_guard lock(mutex_);
          auto it = watches_.find(id);
          // The event was fetched before Remove took the watch out of the map.
          if (it == watches_.end()) continue;
          state = it->second;
        }
        // Held separately because `state` moves into the task, which may run and drop the last
        // reference to it before PostTask returns.
        scoped_refptr<SequencedTaskRunner> runner = state->runner;
        runner->PostTask(BindOnce(&EpollThread::RunCallback, std::move(state), id));
      }
    }
  }

  const int epoll_fd_;
  std::mutex mutex_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, scoped_refptr<FdWatcher::State>> watches_;
};

// A callback posted by the watching thread's own loop. The set is alive while the watch is not stopped: the
// watch holds it.
void RunCallbackFromLoop(const scoped_refptr<FdWatcher::State>& state, internal::DescriptorWatchSet* set) {
  if (state->stopped.load()) return;
  state->callback.Run();
  // The flag is read again before `set` is touched: the callback may have destroyed the watch, and
  // with it the last reference to the set.
  if (!state->stopped.load()) set->Rearm(state->id);
}

}  // namespace

std::unique_ptr<FdWatcher> FdWatcher::Watch(int fd, Mode mode, RepeatingClosure callback) {
  // A number of its own lets several watches share one descriptor, since epoll refuses to add the
  // same number twice, and lets the caller close `fd` while the watch goes on.
  const int own_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  CHECK(own_fd >= 0) << "duplicating descriptor " << fd << " for a watch: " << std::strerror(errno);
  // EPOLLHUP and EPOLLERR are always reported: a closed peer wakes a reader and a writer alike.
  const uint32_t events = mode == Mode::kReadable ? EPOLLIN | EPOLLRDHUP : EPOLLOUT;
  auto state = MakeRefCounted<State>(own_fd, events, std::move(callback));
  scoped_refptr<internal::DescriptorWatchSet> loop_set = RunLoop::DescriptorWatchSetForCurrentThread(*state->runner);
  if (loop_set) {
    // The set is bound as a plain pointer because it stores this callback itself; a counted
    // reference would make the two keep each other alive.
    state->id = loop_set->Add(own_fd, events, BindRepeating(&RunCallbackFromLoop, state, loop_set.get()));
    // Id 0 means the loop closed its set in the meantime. `state` has not been moved in that case,
    // so the epoll thread can take the watch over.
    if (state->id) return std::unique_ptr<FdWatcher>(new FdWatcher(std::move(state), std::move(loop_set)));
  }
  state->id = EpollThread::Get().Add(state);
  return std::unique_ptr<FdWatcher>(new FdWatcher(std::move(state), nullptr));
}

FdWatcher::FdWatcher(scoped_refptr<State> state, scoped_refptr<internal::DescriptorWatchSet> loop_set)
    : state_(std::move(state)), loop_set_(std::move(loop_set)) {}

FdWatcher::~FdWatcher() {
  // Comes first because Remove cannot recall a callback that is already posted; the flag makes it
  // return early.
  state_->stopped.store(true);
  // The set and the epoll thread number their watches independently, so the id must go back to the
  // one that issued it.
  if (loop_set_) {
    loop_set_->Remove(state_->id);
  } else {
    EpollThread::Get().Remove(state_->id);
  }
}

}  // namespace base
