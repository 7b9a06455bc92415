/*
 * Runs timers, queued microtasks, animation frame callbacks and idle callbacks for one V8 context.
 * The constructor stores the loop's pointer in an embedder data slot and puts functions on the
 * global; those functions read the slot to find the loop, which the destructor clears. Timer and
 * idle tasks go to the current thread's task runner bound to weak pointers, while animation frames
 * are requested from frames_. Handlers run through Invoke or Evaluate and may destroy the loop, so
 * RunTimer and RunCallbacks test a weak pointer after each call before going on.
 */
#include "engine/renderer/web/context_event_loop.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// HTML's nesting rule: past this depth a short timeout waits at least kMinimumNestedTimeout.
constexpr int kMaximumUnclampedNestingLevel = 5;
constexpr int32_t kMinimumNestedTimeoutMs = 4;
// The longest idle period the page is told of.
constexpr base::TimeDelta kIdlePeriod = base::TimeDelta::FromMilliseconds(50);

// WebIDL's `long` of a timeout or an id: NaN and the infinities 0, others truncated and wrapped to 32 bits.
bool LongArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, int32_t* value) {
  *value = 0;
  // A missing argument counts as 0. The conversion can run page code such as valueOf; false means
  // it threw, and callers then return at once so the exception reaches the script.
  if (index >= info.Length()) return true;
  return info[index]->Int32Value(info.GetIsolate()->GetCurrentContext()).To(value);
}

void ThrowNotAFunction(v8::Isolate* isolate, const char* member) {
  const std::string message =
      std::string("Failed to execute '") + member + "' on 'Window': parameter 1 is not of type 'Function'.";
  isolate->ThrowException(v8::Exception::TypeError(ScriptText(isolate, message)));
}

}  // namespace

// A pending timeout or interval, held in timers_ under its id. Erasing the entry is what cancels
// it: the posted task carries the id, not the timer, and finds nothing when it fires.
struct ContextEventLoop::Timer {
  // A function, or the text of a script.
  v8::Global<v8::Value> handler;
  std::vector<v8::Global<v8::Value>> arguments;
  // In milliseconds; SetTimer raises negative values to 0.
  int32_t timeout = 0;
  bool repeat = false;
  // Starts at the level of the timer task that set it and rises by one at each Schedule, so an
  // interval climbs with its own runs.
  int nesting_level = 0;
  // Read by RunIdleCallbacks to cut the idle period short.
  base::TimeTicks due;
};

// An entry of animation_frames_ or idle_callbacks_. Both lists draw ids from next_callback_id_.
struct ContextEventLoop::Callback {
  int id = 0;
  v8::Global<v8::Function> function;
};

// The page's members; each finds its loop from the context it was made in.
class ContextEventLoop::Members {
 public:
  static ContextEventLoop* LoopOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
    return FromContext(info.GetIsolate()->GetCurrentContext());
  }

  static void SetTimer(const v8::FunctionCallbackInfo<v8::Value>& info, bool repeat) {
    ContextEventLoop* loop = LoopOf(info);
    v8::Isolate* isolate = info.GetIsolate();
    // With no arguments the handler is undefined, which the conversion below turns into the script
    // text "undefined".
    v8::Local<v8::Value> handler = info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>();
    if (!handler->IsFunction()) {
      v8::Local<v8::String> code;
      if (!handler->ToString(isolate->GetCurrentContext()).ToLocal(&code)) return;
      handler = code;
    }
    int32_t timeout = 0;
    if (!LongArgument(info, 1, &timeout)) return;
    std::vector<v8::Global<v8::Value>> arguments;
    // The extra arguments need globals because the local handles end with this call, long before
    // the timer fires.
    for (int i = 2; i < info.Length(); ++i) arguments.emplace_back(isolate, info[i]);
    if (!loop) {
      info.GetReturnValue().Set(0);
      return;
    }
    info.GetReturnValue().Set(loop->SetTimer(handler, timeout, std::move(arguments), repeat));
  }
  static void SetTimeout(const v8::FunctionCallbackInfo<v8::Value>& info) { SetTimer(info, false); }
  static void SetInterval(const v8::FunctionCallbackInfo<v8::Value>& info) { SetTimer(info, true); }

  static void ClearTimer(const v8::FunctionCallbackInfo<v8::Value>& info) {
    int32_t id = 0;
    if (!LongArgument(info, 0, &id)) return;
    // Timeouts and intervals share timers_, so either clear function cancels either kind. An
    // unknown id erases nothing.
    if (ContextEventLoop* loop = LoopOf(info)) loop->timers_.erase(id);
  }

  static void QueueMicrotask(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (info.Length() < 1 || !info[0]->IsFunction()) {
      ThrowNotAFunction(info.GetIsolate(), "queueMicrotask");
      return;
    }
    ContextEventLoop* loop = LoopOf(info);
    if (!loop) return;
    v8::Isolate* isolate = info.GetIsolate();
    // Ownership passes to RunQueuedMicrotask. The context is kept so the function runs where it
    // was queued, and the reporter is copied so that reporting does not go through the loop.
    auto* queued = new QueuedMicrotask{v8::Global<v8::Context>(isolate, isolate->GetCurrentContext()),
                                       v8::Global<v8::Function>(isolate, info[0].As<v8::Function>()), loop->reporter_};
    isolate->EnqueueMicrotask(&RunQueuedMicrotask, queued);
  }

  // A microtask of queueMicrotask: its own, so that what it throws is reported like a task's.
  struct QueuedMicrotask {
    v8::Global<v8::Context> context;
    v8::Global<v8::Function> function;
    ExceptionReporter reporter;
  };
  static void RunQueuedMicrotask(void* data) {
    // Taking ownership first frees the object on every return path, including the one for a loop
    // that is gone.
    std::unique_ptr<QueuedMicrotask> queued(static_cast<QueuedMicrotask*>(data));
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = queued->context.Get(isolate);
    // Its context went meanwhile.
    if (!FromContext(context)) return;
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> ignored;
    // Termination is left out because it is the embedder stopping the script, not an exception
    // thrown by the page.
    if (!queued->function.Get(isolate)->Call(context, context->Global(), 0, nullptr).ToLocal(&ignored) &&
        try_catch.HasCaught() && !try_catch.HasTerminated()) {
      queued->reporter(context, try_catch.Exception(), try_catch.Message());
    }
  }

  // Serves both kinds of request: `list` says which vector takes the callback, and comparing it
  // below decides whether a frame or an idle task is asked for.
  static void RequestCallback(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member,
                              std::vector<Callback> ContextEventLoop::*list) {
    if (info.Length() < 1 || !info[0]->IsFunction()) {
      ThrowNotAFunction(info.GetIsolate(), member);
      return;
    }
    ContextEventLoop* loop = LoopOf(info);
    if (!loop) {
      info.GetReturnValue().Set(0);
      return;
    }
    const int id = loop->next_callback_id_++;
    (loop->*list).push_back({id, v8::Global<v8::Function>(info.GetIsolate(), info[0].As<v8::Function>())});
    info.GetReturnValue().Set(id);
    if (list == &ContextEventLoop::animation_frames_) {
      // frames_ is set whenever script gets here, since the constructor installs the request
      // functions only when it was given a host.
      loop->frames_->RequestAnimationFrame();
    } else if (!loop->idle_task_posted_) {
      // One posted task serves every idle callback queued before it runs; the flag prevents a
      // second post until then.
      loop->idle_task_posted_ = true;
      base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
          base::BindOnce(&ContextEventLoop::RunIdleCallbacks, loop->weak_factory_.GetWeakPtr()));
    }
  }
  static void CancelCallback(const v8::FunctionCallbackInfo<v8::Value>& info,
                             std::vector<Callback> ContextEventLoop::*list) {
    int32_t id = 0;
    if (!LongArgument(info, 0, &id)) return;
    ContextEventLoop* loop = LoopOf(info);
    if (!loop) return;
    // RunCallbacks looks each id up again before calling it, so a removal in the middle of a run
    // takes effect in that run.
    std::erase_if(loop->*list, [id](const Callback& callback) { return callback.id == id; });
  }
  static void RequestAnimationFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
    RequestCallback(info, "requestAnimationFrame", &ContextEventLoop::animation_frames_);
  }
  static void CancelAnimationFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
    CancelCallback(info, &ContextEventLoop::animation_frames_);
  }
  static void RequestIdleCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    RequestCallback(info, "requestIdleCallback", &ContextEventLoop::idle_callbacks_);
  }
  static void CancelIdleCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    CancelCallback(info, &ContextEventLoop::idle_callbacks_);
  }

  // The idle deadline's timeRemaining(): its data is [the loop's context global, the deadline in ms].
  static void TimeRemaining(const v8::FunctionCallbackInfo<v8::Value>& info) {
    ContextEventLoop* loop = LoopOf(info);
    if (!loop) {
      info.GetReturnValue().Set(0.0);
      return;
    }
    // The deadline is fixed when the object is made, but the clock is read at each call. A
    // deadline of 1050 gives 30 when asked at 1020 and 0 when asked at 1060.
    const double deadline = info.Data().As<v8::Number>()->Value();
    info.GetReturnValue().Set(std::max(0.0, deadline - loop->MillisecondsSinceOrigin(base::TimeTicks::Now())));
  }
};

ContextEventLoop::ContextEventLoop(v8::Local<v8::Context> context, ExceptionReporter reporter,
                                   AnimationFrameHost* frames)
    : isolate_(context->GetIsolate()),
      context_(isolate_, context),
      reporter_(reporter),
      frames_(frames),
      time_origin_(base::TimeTicks::Now()),
      time_origin_wall_clock_(base::Time::Now()) {
  v8::HandleScope scope(isolate_);
  // The slot holds a raw pointer and owns nothing, so the loop must stay at this address until its
  // destructor clears the slot.
  context->SetEmbedderData(kSlot, v8::External::New(isolate_, this));
  v8::Local<v8::Object> global = context->Global();
  auto set = [&](const char* name, v8::FunctionCallback callback, int length) {
    // kThrow makes `new setTimeout()` throw, and `length` is what script reads as the function's
    // length.
    v8::Local<v8::Function> function =
        v8::Function::New(context, callback, {}, length, v8::ConstructorBehavior::kThrow).ToLocalChecked();
    global->Set(context, ScriptText(isolate_, name), function).Check();
  };
  set("setTimeout", &Members::SetTimeout, 1);
  set("setInterval", &Members::SetInterval, 1);
  set("clearTimeout", &Members::ClearTimer, 0);
  set("clearInterval", &Members::ClearTimer, 0);
  set("queueMicrotask", &Members::QueueMicrotask, 1);
  // Without a host the four functions below do not exist on the global, so a page can detect their
  // absence.
  if (!frames_) return;
  set("requestAnimationFrame", &Members::RequestAnimationFrame, 1);
  set("cancelAnimationFrame", &Members::CancelAnimationFrame, 1);
  set("requestIdleCallback", &Members::RequestIdleCallback, 1);
  set("cancelIdleCallback", &Members::CancelIdleCallback, 1);
}

// Page functions can outlive the loop. With the slot undefined, FromContext gives them null
// instead of a dangling pointer.
ContextEventLoop::~ContextEventLoop() {
  v8::HandleScope scope(isolate_);
  context_.Get(isolate_)->SetEmbedderData(kSlot, v8::Undefined(isolate_));
}

// static
ContextEventLoop* ContextEventLoop::FromContext(v8::Local<v8::Context> context) {
  // The count comes first because V8 does not allow reading a field the context lacks.
  if (context.IsEmpty() || context->GetNumberOfEmbedderDataFields() <= static_cast<uint32_t>(kSlot)) return nullptr;
  v8::Local<v8::Value> slot = context->GetEmbedderData(kSlot);
  if (!slot->IsExternal()) return nullptr;
  return static_cast<ContextEventLoop*>(slot.As<v8::External>()->Value());
}

// Keeps fractions of a millisecond. Frame times and idle deadlines both use this scale, so they
// can be compared.
double ContextEventLoop::MillisecondsSinceOrigin(base::TimeTicks time) const {
  return (time - time_origin_).InMillisecondsF();
}

int ContextEventLoop::SetTimer(v8::Local<v8::Value> handler, int32_t timeout,
                               std::vector<v8::Global<v8::Value>> arguments, bool repeat) {
  const int id = next_timer_id_++;
  auto timer = std::make_unique<Timer>();
  timer->handler.Reset(isolate_, handler);
  timer->arguments = std::move(arguments);
  timer->timeout = std::max<int32_t>(0, timeout);
  timer->repeat = repeat;
  // RunTimer sets this level while a handler runs and puts it back to 0 afterwards, so only timers
  // set inside a handler continue its chain.
  timer->nesting_level = timer_nesting_level_;
  // The reference stays valid after the move below, which hands over the pointer but leaves the
  // Timer where it is.
  Timer& scheduled = *timer;
  timers_[id] = std::move(timer);
  Schedule(id, scheduled);
  return id;
}

void ContextEventLoop::Schedule(int id, Timer& timer) {
  // The nesting level counts the timer tasks the timer was set from (or re-armed in).
  int32_t timeout = timer.timeout;
  // In a chain of setTimeout(f, 0) starting at level 0, the first six timers have levels 0 to 5
  // and wait 0 ms; the seventh has level 6 and waits 4 ms. A longer timeout is unchanged.
  if (timer.nesting_level > kMaximumUnclampedNestingLevel) timeout = std::max(timeout, kMinimumNestedTimeoutMs);
  ++timer.nesting_level;
  const base::TimeDelta delay = base::TimeDelta::FromMilliseconds(timeout);
  timer.due = base::TimeTicks::Now() + delay;
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      base::BindOnce(&ContextEventLoop::RunTimer, weak_factory_.GetWeakPtr(), id), delay);
}

void ContextEventLoop::RunTimer(int id) {
  auto it = timers_.find(id);
  // The timer was cleared after its task was posted.
  if (it == timers_.end()) return;
  Timer& timer = *it->second;
  v8::HandleScope scope(isolate_);
  // The handler and arguments are opened as locals before the call because an interval may clear
  // itself while running, which destroys the Timer and its globals.
  v8::Local<v8::Value> handler = timer.handler.Get(isolate_);
  std::vector<v8::Local<v8::Value>> arguments;
  for (const v8::Global<v8::Value>& argument : timer.arguments) arguments.push_back(argument.Get(isolate_));
  const int nesting_level = timer.nesting_level;
  // A timeout is done once it runs: clearing its own id inside is harmless, and its handles go after the call.
  std::unique_ptr<Timer> done;
  if (!timer.repeat) {
    done = std::move(it->second);
    timers_.erase(it);
  }
  auto alive = weak_factory_.GetWeakPtr();
  timer_nesting_level_ = nesting_level;
  if (handler->IsFunction()) {
    Invoke(handler.As<v8::Function>(), static_cast<int>(arguments.size()), arguments.data());
  } else {
    Evaluate(handler.As<v8::String>());
  }
  if (!alive) return;
  timer_nesting_level_ = 0;
  // An interval cleared inside its own run is gone; one that is still here runs again.
  if (done) return;
  // The handler may have added or erased timers, so the earlier iterator and reference cannot be
  // reused. Re-arming after the run counts the delay from its end: a 100 ms interval whose handler
  // takes 30 ms starts about every 130 ms.
  it = timers_.find(id);
  if (it != timers_.end()) Schedule(id, *it->second);
}

void ContextEventLoop::Invoke(v8::Local<v8::Function> function, int argc, v8::Local<v8::Value> argv[]) {
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);
  // Asks V8 to run pending microtasks when the outermost scope closes, so promise reactions follow
  // this callback before the next one. An exception from the callback itself is reported before
  // that.
  v8::MicrotasksScope microtasks(isolate_, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> ignored;
  if (!function->Call(context, context->Global(), argc, argv).ToLocal(&ignored) && try_catch.HasCaught() &&
      !try_catch.HasTerminated()) {
    reporter_(context, try_catch.Exception(), try_catch.Message());
  }
}

// The text is compiled at every run, so an interval given as text compiles each time. Syntax
// errors and errors thrown while running take the same path to the reporter.
void ContextEventLoop::Evaluate(v8::Local<v8::String> code) {
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);
  v8::MicrotasksScope microtasks(isolate_, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> ignored;
  if ((!v8::Script::Compile(context, code).ToLocal(&script) || !script->Run(context).ToLocal(&ignored)) &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    reporter_(context, try_catch.Exception(), try_catch.Message());
  }
}

void ContextEventLoop::RunAnimationFrameCallbacks(base::TimeTicks frame_time) {
  v8::HandleScope scope(isolate_);
  // Made once, so all callbacks of a frame receive the same timestamp.
  v8::Local<v8::Value> time = v8::Number::New(isolate_, MillisecondsSinceOrigin(frame_time));
  RunCallbacks(&ContextEventLoop::animation_frames_,
               [&](v8::Local<v8::Function> callback) { Invoke(callback, 1, &time); });
}

void ContextEventLoop::RunIdleCallbacks() {
  // Cleared before any callback runs, so that a request made inside one posts a new task;
  // otherwise that callback would be left with no task to run it.
  idle_task_posted_ = false;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  // Entered here because v8::Object::New below creates its object in the current context, before
  // Invoke has entered one.
  v8::Context::Scope context_scope(context);
  // The idle period ends when the next timer is due, at the latest after kIdlePeriod.
  base::TimeTicks deadline = base::TimeTicks::Now() + kIdlePeriod;
  // At 1000 with a timer due at 1020, the deadline is 1020 rather than 1050. An overdue timer puts
  // it in the past, and timeRemaining() then answers 0 from the start.
  for (const auto& [id, timer] : timers_) deadline = std::min(deadline, timer->due);
  v8::Local<v8::Number> deadline_time = v8::Number::New(isolate_, MillisecondsSinceOrigin(deadline));
  // Each callback gets its own deadline object, but all share one deadline. It informs the
  // callbacks and does not stop the list.
  RunCallbacks(&ContextEventLoop::idle_callbacks_, [&](v8::Local<v8::Function> callback) {
    v8::Local<v8::Object> idle_deadline = v8::Object::New(isolate_);
    v8::Local<v8::Function> time_remaining =
        v8::Function::New(context, &Members::TimeRemaining, deadline_time).ToLocalChecked();
    idle_deadline->Set(context, ScriptText(isolate_, "timeRemaining"), time_remaining).Check();
    idle_deadline->Set(context, ScriptText(isolate_, "didTimeout"), v8::False(isolate_)).Check();
    v8::Local<v8::Value> argument = idle_deadline;
    Invoke(callback, 1, &argument);
  });
}

void ContextEventLoop::RunCallbacks(std::vector<Callback> ContextEventLoop::*list,
                                    const std::function<void(v8::Local<v8::Function>)>& invoke) {
  // Those asked for before the run, in their order; one that an earlier one cancelled does not run, and those
  // asked for during the run wait for the next.
  std::vector<int> ids;
  // Ids are copied rather than iterators because callbacks can change the vector. With 3, 4 and 5
  // waiting, if 3 cancels 4 and requests 6, then 3 and 5 run and 6 stays for the next run.
  for (const Callback& callback : this->*list) ids.push_back(callback.id);
  auto alive = weak_factory_.GetWeakPtr();
  for (int id : ids) {
    auto it = std::find_if((this->*list).begin(), (this->*list).end(),
                           [id](const Callback& callback) { return callback.id == id; });
    if (it == (this->*list).end()) continue;
    // The function is taken out and its entry erased before the call, so nothing points into the
    // vector while script runs, and a callback cancelling its own id finds no entry.
    v8::Local<v8::Function> callback = it->function.Get(isolate_);
    (this->*list).erase(it);
    invoke(callback);
    // The list belongs to the loop, so the remaining ids are dropped once the loop is gone.
    if (!alive) return;
  }
}

}  // namespace web
