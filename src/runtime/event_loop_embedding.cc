#include "src/runtime/event_loop_embedding.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/base/logging.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/trace_event/scoped_trace_slice.h"
#include "src/runtime/trace_category.h"

namespace runtime {

EventLoopEmbedding::EventLoopEmbedding(uv_loop_t* loop) : loop_(loop), wakeup_handle_(new uv_async_t{}) {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  CHECK(loop_);
  CHECK_EQ(uv_sem_init(&embed_semaphore_, 0), 0);
}

EventLoopEmbedding::~EventLoopEmbedding() {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  if (embed_thread_started_) {
    // The thread may be waiting for its turn or inside PollEvents; either wait ends now, and it sees the flag.
    embed_closed_.store(true, std::memory_order_release);
    uv_sem_post(&embed_semaphore_);
    uv_async_send(wakeup_handle_);
    CHECK_EQ(uv_thread_join(&embed_thread_), 0);
  }
  StopWatching();
  uv_sem_destroy(&embed_semaphore_);
  if (poll_descriptor_ >= 0) close(poll_descriptor_);

  if (wakeup_handle_initialized_) {
    uv_close(reinterpret_cast<uv_handle_t*>(wakeup_handle_),
             [](uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); });
  } else {
    delete wakeup_handle_;
  }
  if (polling_started_ && !watched_by_task_loop_) base::CurrentThread::RemoveTaskObserver(this);
}

void EventLoopEmbedding::SetEnvironment(node::Environment* environment,
                                        std::shared_ptr<const v8::Global<v8::Context>> context) {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  environment_ = environment;
  context_ = environment ? std::move(context) : nullptr;
  isolate_ = environment ? v8::Isolate::GetCurrent() : nullptr;
  CHECK(!environment_ || (context_ && isolate_)) << "an environment needs its context and the current isolate";
  // Without an environment the loop does not run; the task loop watches it again once there is one (a renderer
  // moves from a released frame's environment to the next frame's).
  if (!environment_) {
    StopWatching();
  } else if (polling_started_ && watched_by_task_loop_ && !watching_) {
    CHECK(base::RunLoop::SetWaitSourceForCurrentThread(this));
    watching_ = true;
  }
}

bool EventLoopEmbedding::WatchFromTaskLoop() {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  if (watched_by_task_loop_) return true;
  if (polling_started_ || embed_thread_started_) return false;
  // Tried now, so that the caller can still choose the embed thread; set again when polling starts.
  if (!base::RunLoop::SetWaitSourceForCurrentThread(this)) return false;
  base::RunLoop::SetWaitSourceForCurrentThread(nullptr);
  watched_by_task_loop_ = true;
  // As with the embed thread, the handle keeps the loop alive, so that its timeout never reads "ready" for a
  // loop that has nothing left to do.
  CHECK_EQ(uv_async_init(loop_, wakeup_handle_, nullptr), 0);
  wakeup_handle_initialized_ = true;
  return true;
}

void EventLoopEmbedding::PrepareEmbedThread() {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  if (polling_started_ || embed_thread_started_ || watched_by_task_loop_) return;
  // Without a callback: the handle only ends a wait of the embed thread; the loop run that follows just
  // drains it.
  CHECK_EQ(uv_async_init(loop_, wakeup_handle_, nullptr), 0);
  wakeup_handle_initialized_ = true;

  // Its own epoll set, so that waiting takes no events away from the loop: the backend descriptor becomes
  // readable whenever the loop has an event ready.
  poll_descriptor_ = epoll_create1(EPOLL_CLOEXEC);
  if (poll_descriptor_ < 0) PLOG(FATAL) << "no epoll set for the embed thread";
  epoll_event backend_event{};
  backend_event.events = EPOLLIN;
  if (epoll_ctl(poll_descriptor_, EPOLL_CTL_ADD, uv_backend_fd(loop_), &backend_event) != 0) {
    PLOG(FATAL) << "the script event loop's backend cannot be watched";
  }

  CHECK_EQ(uv_thread_create(&embed_thread_, &EventLoopEmbedding::EmbedThreadEntry, this), 0);
  embed_thread_started_ = true;
}

void EventLoopEmbedding::StartPolling() {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  if (polling_started_) return;
  polling_started_ = true;
  main_task_runner_ = base::SingleThreadTaskRunner::CurrentDefaultHandle::Get();
  if (watched_by_task_loop_) {
    RunOnce();
    // Without an environment the loop never runs, as with the embed thread.
    if (environment_ && !context_->IsEmpty()) {
      CHECK(base::RunLoop::SetWaitSourceForCurrentThread(this));
      watching_ = true;
    }
    return;
  }
  base::CurrentThread::AddTaskObserver(this);
  RunOnce();
  // The caller may go on running script before its task loop starts (the main process makes the application
  // ready there, and the ready listeners start timers and immediates), while the embed thread already waits
  // with the timeout of the run above; no task's end restarts that wait, which may last until an unrelated
  // timer or for ever. The end of the first task does (DidProcessTask), so there must be one.
  main_task_runner_->PostTask(base::DoNothing());
}

void EventLoopEmbedding::RunStartupLoop(const base::RepeatingCallback<bool()>& should_stop) {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  DCHECK(!polling_started_) << "the start-up loop would run the event loop during the embed thread's turn";
  if (!environment_ || context_->IsEmpty()) return;
  v8::HandleScope handle_scope(isolate_);
  v8::Context::Scope context_scope(context_->Get(isolate_));
  while (!should_stop.Run()) {
    if (uv_run(loop_, UV_RUN_ONCE) == 0) {
      base::RunLoop(base::RunLoop::Type::kNestableTasksAllowed).RunUntilIdle();
      return;
    }
  }
}

// static
void EventLoopEmbedding::EmbedThreadEntry(void* self) { static_cast<EventLoopEmbedding*>(self)->EmbedThreadMain(); }

void EventLoopEmbedding::EmbedThreadMain() {
  while (true) {
    uv_sem_wait(&embed_semaphore_);
    if (embed_closed_.load(std::memory_order_acquire)) return;
    PollEvents();
    if (embed_closed_.load(std::memory_order_acquire)) return;
    WakeupMainThread();
  }
}

void EventLoopEmbedding::PollEvents() {
  epoll_event event;
  int result = epoll_wait(poll_descriptor_, &event, 1, poll_timeout_ms());
  // A signal ends the wait early, which only costs an extra loop run.
  if (result < 0 && errno != EINTR) PLOG(FATAL) << "waiting for the script event loop failed";
}

void EventLoopEmbedding::WakeupMainThread() {
  main_task_runner_->PostTask(base::BindOnce(&EventLoopEmbedding::RunOnceTask, weak_factory_.GetWeakPtr()));
}

void EventLoopEmbedding::RunOnce() {
  DCHECK(thread_checker_.CalledOnValidSequence()) << "used off its thread";
  embed_thread_has_turn_ = false;
  if (!environment_ || context_->IsEmpty()) return;
  base::trace_event::ScopedTraceSlice slice(RuntimeTraceCategory(), "EventLoopEmbedding::RunOnce");

  bool has_live_work;
  bool has_ready_work;
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Context::Scope context_scope(context_->Get(isolate_));
    // Microtasks run when the runtime's callbacks return, as the runtime expects, not whenever the engine
    // leaves a script.
    v8::MicrotasksPolicy previous_policy = isolate_->GetMicrotasksPolicy();
    isolate_->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
    // Work the loop has already (immediates, closing handles, ready events) costs no hand-over to the embed
    // thread and back: a few more runs here, bounded, so that engine tasks still get their turns.
    int turns = 0;
    do {
      has_live_work = uv_run(loop_, UV_RUN_NOWAIT) != 0;
      has_ready_work = has_live_work && HasReadyWork();
    } while (has_ready_work && ++turns < kMaxLoopRunsPerTask);
    isolate_->SetMicrotasksPolicy(previous_policy);
    if (!has_live_work) base::RunLoop(base::RunLoop::Type::kNestableTasksAllowed).RunUntilIdle();
  }

  // The task loop asks the loop's timeout itself, right before its next wait.
  if (watched_by_task_loop_) return;
  if (has_ready_work) {
    // Still busy: the next run comes after the engine tasks queued meanwhile, and this thread keeps the turn.
    main_task_runner_->PostTask(base::BindOnce(&EventLoopEmbedding::RunOnceTask, weak_factory_.GetWeakPtr()));
    return;
  }
  // The loop has to wait: its timeout, counted from now, while this thread still has the loop to itself.
  uv_update_time(loop_);
  poll_timeout_ms_ = uv_backend_timeout(loop_);
  embed_thread_has_turn_ = embed_thread_started_;
  uv_sem_post(&embed_semaphore_);
}

bool EventLoopEmbedding::HasReadyWork() {
  uv_update_time(loop_);
  if (uv_backend_timeout(loop_) == 0) return true;
  if (poll_descriptor_ < 0) return false;
  // An event that came in during the run: the embed thread's wait would end at once.
  epoll_event event;
  return epoll_wait(poll_descriptor_, &event, 1, 0) > 0;
}

void EventLoopEmbedding::RunOnceTask() {
  RunOnce();
  run_once_task_just_ran_ = true;
}

int EventLoopEmbedding::descriptor() const { return uv_backend_fd(loop_); }

int EventLoopEmbedding::NextTimeoutMs() {
  uv_update_time(loop_);
  return uv_backend_timeout(loop_);
}

void EventLoopEmbedding::Run() {
  RunOnce();
  if (!environment_ || context_->IsEmpty()) StopWatching();
}

void EventLoopEmbedding::StopWatching() {
  if (!watching_) return;
  watching_ = false;
  base::RunLoop::SetWaitSourceForCurrentThread(nullptr);
}

void EventLoopEmbedding::DidProcessTask() {
  if (run_once_task_just_ran_) {
    run_once_task_just_ran_ = false;
    return;
  }
  // The task may have started timers or I/O that the embed thread's wait does not know of yet.
  if (embed_thread_has_turn_) uv_async_send(wakeup_handle_);
}

}  // namespace runtime
