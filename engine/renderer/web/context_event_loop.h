#pragma once

// The event loop of one script context (a frame's world or a dedicated worker): its timers (`setTimeout`,
// `setInterval`, `clearTimeout`, `clearInterval`), `queueMicrotask`, its clock (`performance.now()`'s time
// origin) and, for frame contexts, the animation-frame callbacks (`requestAnimationFrame`,
// `cancelAnimationFrame`) and the idle callbacks (`requestIdleCallback`, `cancelIdleCallback`).
//
//   web::ContextEventLoop loop(context, &ReportException, &frame.begin_frames());   // installs the members
//   ... a begin frame of the frame: loop.RunAnimationFrameCallbacks(frame_time) ...
//
// Every callback runs as a task of the thread's task loop (the thread of the context), in the context,
// with the microtasks it queued run before the task ends. Timers follow HTML: a delay is a 32-bit integer of
// milliseconds, negative counting as zero; one set from a task nested more than five timers deep waits at least
// 4 ms; timers of equal delay run in the order they were set; an interval runs again after each run until it
// is cleared; ids are positive, shared by timeouts and intervals, never reused. What a callback throws goes to
// the reporter and the loop goes on.
//
// The object belongs to its context and goes before it (with the frame's document, or the worker): from then on
// nothing it holds runs, and the members do nothing.

#include <v8.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"

namespace web {

// Who paces a frame context's animation frames: told when a context wants one (begin_frame_source.h).
class AnimationFrameHost {
 public:
  virtual ~AnimationFrameHost() = default;
  virtual void RequestAnimationFrame() = 0;
};

class ContextEventLoop {
 public:
  // Reports what a callback of `context` threw and nothing caught, with the script engine's message of it.
  using ExceptionReporter = void (*)(v8::Local<v8::Context> context, v8::Local<v8::Value> exception,
                                     v8::Local<v8::Message> message);
  // The embedder data slot that holds the context's loop.
  static constexpr int kSlot = 8;

  // `frames` (null for a worker) outlives the object; without one there are no animation-frame and idle members.
  ContextEventLoop(v8::Local<v8::Context> context, ExceptionReporter reporter, AnimationFrameHost* frames);
  ContextEventLoop(const ContextEventLoop&) = delete;
  ContextEventLoop& operator=(const ContextEventLoop&) = delete;
  ~ContextEventLoop();

  // The loop of a context made with one; null for any other context and once the loop went.
  static ContextEventLoop* FromContext(v8::Local<v8::Context> context);

  // The context's time origin, and a time as milliseconds since it (what performance.now() and the
  // animation-frame callbacks are given).
  base::TimeTicks time_origin() const { return time_origin_; }
  base::Time time_origin_wall_clock() const { return time_origin_wall_clock_; }
  double MillisecondsSinceOrigin(base::TimeTicks time) const;

  bool HasAnimationFrameCallbacks() const { return !animation_frames_.empty(); }
  // Runs the callbacks asked for before this call, in the order they were asked for, each given
  // `frame_time`; those they ask for wait for the next frame.
  void RunAnimationFrameCallbacks(base::TimeTicks frame_time);

 private:
  struct Timer;
  struct Callback;
  class Members;

  int SetTimer(v8::Local<v8::Value> handler, int32_t timeout, std::vector<v8::Global<v8::Value>> arguments,
               bool repeat);
  void Schedule(int id, Timer& timer);
  void RunTimer(int id);
  void RunIdleCallbacks();
  void RunCallbacks(std::vector<Callback> ContextEventLoop::*list,
                    const std::function<void(v8::Local<v8::Function>)>& invoke);
  // Calls `function` with `arguments` as a task of the context: microtasks run after it, what it threw is
  // reported.
  void Invoke(v8::Local<v8::Function> function, int argc, v8::Local<v8::Value> argv[]);
  void Evaluate(v8::Local<v8::String> code);

  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  const ExceptionReporter reporter_;
  AnimationFrameHost* const frames_;
  const base::TimeTicks time_origin_;
  const base::Time time_origin_wall_clock_;
  // The nesting level of the timer whose task runs now; 0 outside timer tasks.
  int timer_nesting_level_ = 0;
  int next_timer_id_ = 1;
  std::map<int, std::unique_ptr<Timer>> timers_;
  int next_callback_id_ = 1;
  std::vector<Callback> animation_frames_;
  std::vector<Callback> idle_callbacks_;
  bool idle_task_posted_ = false;
  base::WeakPtrFactory<ContextEventLoop> weak_factory_{this};
};

}  // namespace web
