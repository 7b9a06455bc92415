#include "src/runtime/event_loop_embedding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_runner.h"
#include "node_embedding/node_process.h"
#include "src/binding/dictionary.h"
#include "src/runtime/script_runtime_integration.h"
#include "tests/support/binding_test_fixture.h"

namespace runtime {
namespace {

// What the embed thread's waits did, kept apart from the embedding so that it can be read after it is gone.
struct PollRecord {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int finished = 0;
  // Called on the embed thread with each wait's timeout, before the wait.
  std::function<void(int)> on_poll_started;

  void WaitFor(const int PollRecord::*counter, int count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return this->*counter >= count; });
  }
  int Get(const int PollRecord::*counter) {
    std::lock_guard lock(mutex);
    return this->*counter;
  }
};

class RecordedEmbedding : public EventLoopEmbedding {
 public:
  RecordedEmbedding(uv_loop_t* loop, PollRecord* record) : EventLoopEmbedding(loop), record_(record) {}

 protected:
  void PollEvents() override {
    Count(&PollRecord::started);
    {
      std::lock_guard lock(record_->mutex);
      if (record_->on_poll_started) record_->on_poll_started(poll_timeout_ms());
    }
    EventLoopEmbedding::PollEvents();
    Count(&PollRecord::finished);
  }

 private:
  void Count(int PollRecord::*counter) {
    {
      std::lock_guard lock(record_->mutex);
      ++(record_->*counter);
    }
    record_->changed.notify_all();
  }

  PollRecord* const record_;
};

// Counts the posts and hands the tasks to `target`, or drops them without one.
class CountingTaskRunner : public base::SingleThreadTaskRunner {
 public:
  explicit CountingTaskRunner(scoped_refptr<base::SingleThreadTaskRunner> target = nullptr)
      : target_(std::move(target)) {}

  bool PostDelayedTask(base::OnceClosure task, base::TimeDelta delay) override {
    bool posted = !target_ || target_->PostDelayedTask(std::move(task), delay);
    ++posts;
    return posted;
  }
  bool PostNonNestableDelayedTask(base::OnceClosure task, base::TimeDelta delay) override {
    bool posted = !target_ || target_->PostNonNestableDelayedTask(std::move(task), delay);
    ++posts;
    return posted;
  }
  bool RunsTasksInCurrentSequence() const override { return !target_ || target_->RunsTasksInCurrentSequence(); }

  void WaitForPosts(int count) const {
    while (posts.load() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::atomic<int> posts{0};

 private:
  ~CountingTaskRunner() override = default;

  const scoped_refptr<base::SingleThreadTaskRunner> target_;
};

// The fixture's environment with the main thread's task loop, scripts that report to the test through
// record() and quit(), and a count of the event loop's turns.
class EventLoopEmbeddingTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    executor_ = std::make_unique<base::SingleThreadTaskExecutor>();
    main_thread_ = std::this_thread::get_id();
    context_holder_ = std::make_shared<v8::Global<v8::Context>>(isolate(), context());
    InstallReporters(context());
    CountTurnsOf(event_loop());
  }

  void TearDown() override {
    embedding_.reset();
    for (uv_prepare_t* counter : turn_counters_) {
      uv_close(reinterpret_cast<uv_handle_t*>(counter),
               [](uv_handle_t* h) { delete reinterpret_cast<uv_prepare_t*>(h); });
    }
    // The closed handles go with one more turn, which nothing else runs any more.
    uv_run(event_loop(), UV_RUN_NOWAIT);
    uv_run(uv_default_loop(), UV_RUN_NOWAIT);
    if (bare_loop_) {
      uv_run(bare_loop_.get(), UV_RUN_NOWAIT);
      EXPECT_EQ(uv_loop_close(bare_loop_.get()), 0) << "a handle is still open on the bare loop";
    }
    context_holder_->Reset();
    executor_.reset();
    BindingTest::TearDown();
  }

  RecordedEmbedding* CreateEmbedding(bool with_environment = true, uv_loop_t* loop = nullptr) {
    embedding_ = std::make_unique<RecordedEmbedding>(loop ? loop : event_loop(), &polls_);
    if (with_environment) embedding_->SetEnvironment(env(), context_holder_);
    return embedding_.get();
  }

  void InstallReporters(v8::Local<v8::Context> target) {
    v8::Context::Scope scope(target);
    binding::Dictionary global(isolate(), target->Global());
    ASSERT_TRUE(
        global.SetMethod("record", base::BindRepeating(&EventLoopEmbeddingTest::Record, base::Unretained(this))));
    ASSERT_TRUE(global.SetMethod("quit", base::BindRepeating(&EventLoopEmbeddingTest::Quit, base::Unretained(this))));
  }

  // Counts every turn of `loop`, without keeping it alive.
  void CountTurnsOf(uv_loop_t* loop) {
    auto* counter = new uv_prepare_t{};
    counter->data = &loop_turns_;
    ASSERT_EQ(uv_prepare_init(loop, counter), 0);
    ASSERT_EQ(uv_prepare_start(counter, [](uv_prepare_t* h) { ++*static_cast<int*>(h->data); }), 0);
    uv_unref(reinterpret_cast<uv_handle_t*>(counter));
    turn_counters_.push_back(counter);
  }

  // Runs the main thread's task loop until a script calls quit() or `records_until_quit` records are in;
  // returns at once when that happened already.
  void RunUntilQuit(int records_until_quit = -1) {
    records_until_quit_ = records_until_quit;
    if (!QuitDue()) {
      base::RunLoop run_loop;
      quit_ = run_loop.QuitClosure();
      run_loop.Run();
      quit_.Reset();
    }
    quit_called_ = false;
  }

  void PostToMainThread(base::OnceClosure task) { ASSERT_TRUE(executor_->task_runner()->PostTask(std::move(task))); }

  // An engine task that runs `source`.
  base::OnceClosure ScriptTask(std::string source) {
    return base::BindOnce([](EventLoopEmbeddingTest* test, const std::string& code) { test->Run(code); },
                          base::Unretained(this), std::move(source));
  }

  // Engine tasks that each run `source` once and post the next, `count` in all.
  void PostScriptTaskChain(std::string source, int count) {
    PostToMainThread(base::BindOnce(
        [](EventLoopEmbeddingTest* test, const std::string& code, int remaining) {
          test->Run(code);
          if (remaining > 1) test->PostScriptTaskChain(code, remaining - 1);
        },
        base::Unretained(this), std::move(source), count));
  }

  // Scripts' onImmediate(n) calls `handler` with n.
  void OnImmediate(std::function<void(int)> handler) {
    on_immediate_ = std::move(handler);
    v8::Context::Scope scope(context());
    binding::Dictionary global(isolate(), context()->Global());
    ASSERT_TRUE(global.SetMethod(
        "onImmediate", base::BindRepeating([](EventLoopEmbeddingTest* test, int n) { test->on_immediate_(n); },
                                           base::Unretained(this))));
  }

  // An event loop with nothing on it that the test does not put there: unlike the environment's, whose
  // timers limit every wait, a wait on it lasts until something wakes it.
  uv_loop_t* BareLoop() {
    if (!bare_loop_) {
      bare_loop_ = std::make_unique<uv_loop_t>();
      CHECK_EQ(uv_loop_init(bare_loop_.get()), 0);
      CountTurnsOf(bare_loop_.get());
    }
    return bare_loop_.get();
  }

  int records_ = 0;
  int records_off_main_thread_ = 0;
  int loop_turns_ = 0;
  PollRecord polls_;
  std::unique_ptr<base::SingleThreadTaskExecutor> executor_;
  std::shared_ptr<v8::Global<v8::Context>> context_holder_;
  std::unique_ptr<RecordedEmbedding> embedding_;

 private:
  void Record() {
    ++records_;
    if (std::this_thread::get_id() != main_thread_) ++records_off_main_thread_;
    if (QuitDue() && quit_) quit_.Run();
  }
  void Quit() {
    quit_called_ = true;
    if (quit_) quit_.Run();
  }
  bool QuitDue() const { return quit_called_ || (records_until_quit_ >= 0 && records_ >= records_until_quit_); }

  std::thread::id main_thread_;
  std::function<void(int)> on_immediate_;
  base::RepeatingClosure quit_;
  bool quit_called_ = false;
  int records_until_quit_ = -1;
  std::vector<uv_prepare_t*> turn_counters_;
  std::unique_ptr<uv_loop_t> bare_loop_;
};

TEST_F(EventLoopEmbeddingTest, TimerFiresOnTheMainThreadThroughTheEmbedThread) {
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  PostToMainThread(ScriptTask("setTimeout(() => { record(); quit(); }, 50)"));

  RunUntilQuit();
  EXPECT_EQ(records_, 1);
  EXPECT_EQ(records_off_main_thread_, 0);
  // Loop runs after the first come only from the embed thread's waits.
  EXPECT_GE(polls_.Get(&PollRecord::finished), 1);
}

TEST_F(EventLoopEmbeddingTest, StartPollingTwiceRunsTheLoopOnceAndKeepsTheFirstRunner) {
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  EXPECT_EQ(loop_turns_, 1);

  auto other_runner = base::MakeRefCounted<CountingTaskRunner>();
  {
    base::SingleThreadTaskRunner::CurrentDefaultHandle other_default(other_runner);
    embedding->StartPolling();
    embedding->PrepareEmbedThread();
  }
  EXPECT_EQ(loop_turns_, 1);

  // A timer started by an engine task: the embed thread wakes for it and posts to the first runner.
  PostToMainThread(ScriptTask("setTimeout(() => quit(), 10)"));
  RunUntilQuit();
  EXPECT_GT(loop_turns_, 1);
  EXPECT_EQ(other_runner->posts.load(), 0);
}

TEST_F(EventLoopEmbeddingTest, TimerStartedByAnEngineTaskRestartsTheEmbedThreadsWait) {
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  polls_.WaitFor(&PollRecord::started, 1);

  // The wait in progress knows nothing of the timer; unless the engine task's end restarts it, the timer is
  // found only when that wait ends by itself, and by then it has fired.
  base::RunLoop run_loop;
  {
    std::lock_guard lock(polls_.mutex);
    polls_.on_poll_started = [quit = run_loop.QuitClosure()](int timeout_ms) {
      if (timeout_ms > 0 && timeout_ms <= 5000) quit.Run();
    };
  }
  PostToMainThread(ScriptTask("globalThis.timer = setTimeout(() => { record(); quit(); }, 5000)"));
  run_loop.Run();
  EXPECT_EQ(records_, 0);
  Run("clearTimeout(globalThis.timer)");
  std::lock_guard lock(polls_.mutex);
  polls_.on_poll_started = nullptr;
}

// The main process makes its application ready right after StartPolling, outside any task. What the ready
// listeners start must not wait until the wait already in progress ends by itself: here at a far timer,
// which then fires first. One case per process, so that no timer of the environment's own ends that wait
// earlier and hides the fault.
struct ScriptBeforeTaskLoopCase {
  const char* name;
  const char* source;
};

// The case's name in the test list, not its bytes.
void PrintTo(const ScriptBeforeTaskLoopCase& test_case, std::ostream* out) { *out << test_case.name; }

class EventLoopEmbeddingScriptBeforeTaskLoopTest : public EventLoopEmbeddingTest,
                                                   public testing::WithParamInterface<ScriptBeforeTaskLoopCase> {};

TEST_P(EventLoopEmbeddingScriptBeforeTaskLoopTest, CutsTheFirstWaitShort) {
  Run("globalThis.farTimerFired = false;"
      "globalThis.farTimer = setTimeout(() => { globalThis.farTimerFired = true; quit(); }, 5000)");
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  polls_.WaitFor(&PollRecord::started, 1);

  Run(GetParam().source);
  RunUntilQuit();
  EXPECT_EQ(records_, 1);
  EXPECT_EQ(RunToString("globalThis.farTimerFired"), "false");
  Run("clearTimeout(globalThis.farTimer)");
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, EventLoopEmbeddingScriptBeforeTaskLoopTest,
    testing::Values(ScriptBeforeTaskLoopCase{"Immediate", "setImmediate(() => { record(); quit(); })"},
                    ScriptBeforeTaskLoopCase{"ZeroTimeout", "setTimeout(() => { record(); quit(); }, 0)"},
                    ScriptBeforeTaskLoopCase{"TimerFromAnImmediate",
                                             "setImmediate(() => setTimeout(() => { record(); quit(); }, 1))"}),
    [](const testing::TestParamInfo<ScriptBeforeTaskLoopCase>& info) { return info.param.name; });

TEST_F(EventLoopEmbeddingTest, DestructionEndsTheEmbedThreadAndRunsTheLoopNoMore) {
  struct Case {
    const char* name;
    bool event_first;  // an event ends the wait, and its run-once task is queued when the embedding goes
  };
  const Case cases[] = {
      {"inside a wait without a limit", false},
      {"with the run-once task of an ended wait queued", true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    polls_.started = polls_.finished = 0;
    // The environment's loop runs in its context, on a loop of the test's.
    RecordedEmbedding* embedding = CreateEmbedding(/*with_environment=*/true, BareLoop());
    uv_async_t event{};
    int event_handled = 0;
    event.data = &event_handled;
    ASSERT_EQ(uv_async_init(BareLoop(), &event, [](uv_async_t* a) { ++*static_cast<int*>(a->data); }), 0);

    auto main_runner = base::MakeRefCounted<CountingTaskRunner>(executor_->task_runner());
    {
      base::SingleThreadTaskRunner::CurrentDefaultHandle counted_default(main_runner);
      embedding->PrepareEmbedThread();
      embedding->StartPolling();
    }
    polls_.WaitFor(&PollRecord::started, 1);
    if (test_case.event_first) {
      uv_async_send(&event);
      main_runner->WaitForPosts(1);
    }

    int turns = loop_turns_;
    embedding_.reset();  // returns only once the embed thread has ended, also from inside its wait
    EXPECT_EQ(polls_.Get(&PollRecord::started), 1);
    EXPECT_EQ(polls_.Get(&PollRecord::finished), 1);

    base::RunLoop().RunUntilIdle();  // a run-once task posted before the end does nothing
    EXPECT_EQ(loop_turns_, turns);
    EXPECT_EQ(event_handled, 0);
    uv_close(reinterpret_cast<uv_handle_t*>(&event), nullptr);
    uv_run(BareLoop(), UV_RUN_NOWAIT);
  }
}

TEST_F(EventLoopEmbeddingTest, WithoutEnvironmentTheEmbedThreadNeverGetsATurn) {
  RecordedEmbedding* embedding = CreateEmbedding(/*with_environment=*/false);
  Run("setTimeout(() => record(), 0)");
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(loop_turns_, 0);

  embedding_.reset();  // joins the thread still waiting for its first turn
  EXPECT_EQ(polls_.Get(&PollRecord::started), 0);
  EXPECT_EQ(records_, 0);
}

TEST_F(EventLoopEmbeddingTest, StartupLoopWithoutWorkLeftRunsTheReadyTasksAndReturns) {
  RecordedEmbedding* embedding = CreateEmbedding();
  Run("setTimeout(() => record(), 5)");
  bool engine_task_ran = false;
  PostToMainThread(base::BindOnce([](bool* ran) { *ran = true; }, &engine_task_ran));

  embedding->RunStartupLoop(base::BindRepeating([] { return false; }));
  EXPECT_EQ(records_, 1);
  EXPECT_TRUE(engine_task_ran);
}

TEST_F(EventLoopEmbeddingTest, TenThousandTimersInterleavedWithEngineTasksAllFireOnTheMainThread) {
  constexpr int kTimers = 10000;
  // Every engine task starts one timer (delays 0 to 6 ms) and posts the next task, so timers become due
  // while the embed thread waits and while engine tasks are queued.
  Run("let started = 0; globalThis.startTimer = () => setTimeout(() => record(), started++ % 7);");
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  PostScriptTaskChain("startTimer()", kTimers);

  RunUntilQuit(kTimers);
  EXPECT_EQ(records_, kTimers);
  EXPECT_EQ(records_off_main_thread_, 0);
}

// A chain of immediates that each queue the next, so that the loop always has work ready: one immediate per
// loop run, until `globalThis.spinning` is cleared. Each immediate calls onImmediate(n) with its number.
constexpr char kImmediateSpin[] = R"(
    globalThis.spinning = true;
    {
      let immediates = 0;
      (function next() {
        if (!globalThis.spinning) return;
        onImmediate(++immediates);
        setImmediate(next);
      })();
    })";

TEST_F(EventLoopEmbeddingTest, EngineTaskPostedWhileTheLoopSpinsOnImmediatesRunsWithinTheBound) {
  // Engine tasks posted from inside loop runs at several points of the spin; each must run before the loop
  // has run more than the bound since its post.
  const std::vector<int> post_at = {1, 2, 100, 1000};
  std::vector<int> turns_at_post;
  std::vector<int> turns_at_run;
  OnImmediate([&](int immediate) {
    if (std::find(post_at.begin(), post_at.end(), immediate) == post_at.end()) return;
    turns_at_post.push_back(loop_turns_);
    PostToMainThread(base::BindOnce([&] {
      turns_at_run.push_back(loop_turns_);
      Run("record()");
    }));
  });
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  PostToMainThread(ScriptTask(kImmediateSpin));

  RunUntilQuit(static_cast<int>(post_at.size()));
  Run("globalThis.spinning = false");
  ASSERT_EQ(turns_at_run.size(), post_at.size());
  for (size_t i = 0; i < post_at.size(); ++i) {
    SCOPED_TRACE(post_at[i]);
    EXPECT_LE(turns_at_run[i] - turns_at_post[i], EventLoopEmbedding::kMaxLoopRunsPerTask);
  }
}

TEST_F(EventLoopEmbeddingTest, LoopWithWorkReadyRunsWithoutHandingTheTurnToTheEmbedThread) {
  constexpr int kImmediates = 2000;
  OnImmediate([&](int immediate) {
    if (immediate == kImmediates) Run("quit()");
  });
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  embedding->StartPolling();
  polls_.WaitFor(&PollRecord::started, 1);
  const int polls_before = polls_.Get(&PollRecord::started);
  PostToMainThread(ScriptTask(kImmediateSpin));

  RunUntilQuit();
  Run("globalThis.spinning = false");
  EXPECT_GE(loop_turns_, kImmediates);
  // The engine task's wake-up of the wait in progress, and the odd event of the environment's own: far fewer
  // waits than one per run-once task, let alone one per loop run.
  EXPECT_LT(polls_.Get(&PollRecord::started) - polls_before, kImmediates / EventLoopEmbedding::kMaxLoopRunsPerTask / 4);
  EXPECT_EQ(records_off_main_thread_, 0);
}

TEST_F(EventLoopEmbeddingTest, DestructionDuringABusyLoopEndsItPromptly) {
  struct Case {
    const char* name;
    int destroy_at;  // the immediate whose callback posts the engine task that destroys the embedding
  };
  const Case cases[] = {
      {"in the first run of a run-once task", 1},
      {"deep inside a spin", 500},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    int turns_at_destruction = -1;
    OnImmediate([&](int immediate) {
      if (immediate != test_case.destroy_at) return;
      PostToMainThread(base::BindOnce([&] {
        embedding_.reset();  // joins the embed thread
        turns_at_destruction = loop_turns_;
        Run("quit()");
      }));
    });
    RecordedEmbedding* embedding = CreateEmbedding();
    embedding->PrepareEmbedThread();
    embedding->StartPolling();
    PostToMainThread(ScriptTask(kImmediateSpin));

    RunUntilQuit();
    ASSERT_FALSE(embedding_);
    base::RunLoop().RunUntilIdle();  // the run-once task still queued does nothing
    EXPECT_EQ(loop_turns_, turns_at_destruction);
    Run("globalThis.spinning = false");
    uv_run(event_loop(), UV_RUN_NOWAIT);  // the last immediate sees the flag
  }
}

// The integration's half: the environment it created, its stop method and its loop.
TEST_F(EventLoopEmbeddingTest, StartupLoopReturnsAtTheStopMethodAndPendingTimersFireLater) {
  ScriptRuntimeIntegration integration(ScriptRuntimeIntegration::Kind::kBrowser);
  integration.AddEnvironmentFlagsForTesting(node::EnvironmentFlags::kNoCreateInspector);
  v8::Local<v8::Context> script_context = node::NewContext(isolate());
  std::shared_ptr<node::Environment> environment =
      integration.CreateEnvironmentWithArgs(script_context, node_embedding::NodePlatform(), {"/opt/k/kestrane"}, {});
  integration.SetEnvironment(environment.get());
  {
    v8::Context::Scope scope(script_context);
    integration.LoadEnvironment(environment.get());
  }
  InstallReporters(script_context);
  CountTurnsOf(integration.loop());
  {
    v8::Context::Scope scope(script_context);
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Script> script;
    // The spin must not wait for the long timer once stopped; the short one starts in the turn that stops
    // the spin, so it is still pending when the spin returns.
    ASSERT_TRUE(v8::Script::Compile(script_context, gin::StringToV8(isolate(), R"(
          globalThis.longTimer = setTimeout(() => record(), 10000);
          setTimeout(() => {
            process._endStartLoop();
            setTimeout(() => { record(); quit(); }, 50);
          }, 1);)"))
                    .ToLocal(&script));
    ASSERT_FALSE(script->Run(script_context).IsEmpty()) << ToUtf8(try_catch.Exception());
  }

  integration.RunStartupLoop();
  EXPECT_TRUE(integration.stop_requested());
  EXPECT_EQ(records_, 0);
  int startup_turns = loop_turns_;

  integration.PrepareEmbedThread();
  integration.StartPolling();
  RunUntilQuit();
  EXPECT_EQ(records_, 1);
  EXPECT_EQ(records_off_main_thread_, 0);
  EXPECT_GT(loop_turns_, startup_turns);
  {
    v8::Context::Scope scope(script_context);
    v8::Local<v8::Script> script;
    ASSERT_TRUE(v8::Script::Compile(script_context, gin::StringToV8(isolate(), "clearTimeout(globalThis.longTimer)"))
                    .ToLocal(&script));
    ASSERT_FALSE(script->Run(script_context).IsEmpty());
  }
  integration.SetEnvironment(nullptr);
}

TEST_F(EventLoopEmbeddingTest, IntegrationEndsItsEmbedThreadOfEveryKindWithoutEnvironment) {
  using Kind = ScriptRuntimeIntegration::Kind;
  for (Kind kind : {Kind::kBrowser, Kind::kRenderer, Kind::kUtility, Kind::kPrivateLoop}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto integration = std::make_unique<ScriptRuntimeIntegration>(kind);
    integration->RunStartupLoop();  // nothing to run in: returns at once
    integration->PrepareEmbedThread();
    integration->StartPolling();
    base::RunLoop().RunUntilIdle();
    // Joins the thread; the private loop closes with the wake-up handle closed first.
    integration.reset();
  }
}

// The same guarantees when the thread's task loop watches the event loop itself: no embed thread ever waits.

// What a script starts, from an engine task or right after polling starts, runs when it is due, not when a far
// timer of the environment would end a wait.
struct WatchCase {
  const char* name;
  const char* source;
  bool from_engine_task;
};

void PrintTo(const WatchCase& test_case, std::ostream* out) { *out << test_case.name; }

class EventLoopEmbeddingWatchTest : public EventLoopEmbeddingTest, public testing::WithParamInterface<WatchCase> {};

TEST_P(EventLoopEmbeddingWatchTest, WhatScriptStartsRunsOnTheMainThreadWithoutAnEmbedThread) {
  Run("globalThis.farTimerFired = false;"
      "globalThis.farTimer = setTimeout(() => { globalThis.farTimerFired = true; quit(); }, 5000)");
  RecordedEmbedding* embedding = CreateEmbedding();
  ASSERT_TRUE(embedding->WatchFromTaskLoop());
  embedding->PrepareEmbedThread();  // does nothing now
  embedding->StartPolling();
  if (GetParam().from_engine_task) {
    PostToMainThread(ScriptTask(GetParam().source));
  } else {
    Run(GetParam().source);
  }
  RunUntilQuit();
  EXPECT_EQ(records_, 1);
  EXPECT_EQ(records_off_main_thread_, 0);
  EXPECT_EQ(RunToString("globalThis.farTimerFired"), "false");
  EXPECT_EQ(polls_.Get(&PollRecord::started), 0);
  Run("clearTimeout(globalThis.farTimer)");
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, EventLoopEmbeddingWatchTest,
    testing::Values(WatchCase{"TimerFromAnEngineTask", "setTimeout(() => { record(); quit(); }, 10)", true},
                    WatchCase{"ImmediateBeforeTheTaskLoop", "setImmediate(() => { record(); quit(); })", false},
                    WatchCase{"ZeroTimeoutBeforeTheTaskLoop", "setTimeout(() => { record(); quit(); }, 0)", false},
                    WatchCase{"TimerFromAnImmediateBeforeTheTaskLoop",
                              "setImmediate(() => setTimeout(() => { record(); quit(); }, 1))", false}),
    [](const testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

TEST_F(EventLoopEmbeddingTest, WatchedByTheTaskLoopTenThousandTimersInterleavedWithEngineTasksAllFire) {
  constexpr int kTimers = 10000;
  Run("let started = 0; globalThis.startTimer = () => setTimeout(() => record(), started++ % 7);");
  RecordedEmbedding* embedding = CreateEmbedding();
  ASSERT_TRUE(embedding->WatchFromTaskLoop());
  embedding->StartPolling();
  PostScriptTaskChain("startTimer()", kTimers);

  RunUntilQuit(kTimers);
  EXPECT_EQ(records_, kTimers);
  EXPECT_EQ(records_off_main_thread_, 0);
}

TEST_F(EventLoopEmbeddingTest, WatchedByTheTaskLoopAnEngineTaskPostedDuringASpinRunsWithinTheBound) {
  const std::vector<int> post_at = {1, 2, 100, 1000};
  std::vector<int> turns_at_post;
  std::vector<int> turns_at_run;
  OnImmediate([&](int immediate) {
    if (std::find(post_at.begin(), post_at.end(), immediate) == post_at.end()) return;
    turns_at_post.push_back(loop_turns_);
    PostToMainThread(base::BindOnce([&] {
      turns_at_run.push_back(loop_turns_);
      Run("record()");
    }));
  });
  RecordedEmbedding* embedding = CreateEmbedding();
  ASSERT_TRUE(embedding->WatchFromTaskLoop());
  embedding->StartPolling();
  PostToMainThread(ScriptTask(kImmediateSpin));

  RunUntilQuit(static_cast<int>(post_at.size()));
  Run("globalThis.spinning = false");
  ASSERT_EQ(turns_at_run.size(), post_at.size());
  for (size_t i = 0; i < post_at.size(); ++i) {
    SCOPED_TRACE(post_at[i]);
    EXPECT_LE(turns_at_run[i] - turns_at_post[i], EventLoopEmbedding::kMaxLoopRunsPerTask);
  }
  EXPECT_EQ(polls_.Get(&PollRecord::started), 0);
}

TEST_F(EventLoopEmbeddingTest, WatchedByTheTaskLoopDestructionOrTheEnvironmentsEndStopsTheLoopRuns) {
  struct Case {
    const char* name;
    int stop_at;             // the immediate whose callback posts the engine task that stops the runs
    bool clear_environment;  // instead of destroying the embedding
  };
  const Case cases[] = {
      {"destroyed in the first run", 1, false},
      {"destroyed deep inside a spin", 500, false},
      {"environment cleared inside a spin", 500, true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    int turns_at_stop = -1;
    OnImmediate([&](int immediate) {
      if (immediate != test_case.stop_at) return;
      PostToMainThread(base::BindOnce([&] {
        if (test_case.clear_environment) {
          embedding_->SetEnvironment(nullptr, nullptr);
        } else {
          embedding_.reset();
        }
        turns_at_stop = loop_turns_;
        Run("quit()");
      }));
    });
    RecordedEmbedding* embedding = CreateEmbedding();
    ASSERT_TRUE(embedding->WatchFromTaskLoop());
    embedding->StartPolling();
    PostToMainThread(ScriptTask(kImmediateSpin));

    RunUntilQuit();
    base::RunLoop().RunUntilIdle();  // the task loop no longer runs the event loop
    EXPECT_EQ(loop_turns_, turns_at_stop);
    embedding_.reset();
    Run("globalThis.spinning = false");
    uv_run(event_loop(), UV_RUN_NOWAIT);  // the last immediate sees the flag
  }
}

// A renderer moves from a released frame's environment to the next frame's: the loop runs again for that one.
TEST_F(EventLoopEmbeddingTest, WatchedByTheTaskLoopTheLoopRunsAgainForTheNextEnvironment) {
  RecordedEmbedding* embedding = CreateEmbedding();
  ASSERT_TRUE(embedding->WatchFromTaskLoop());
  embedding->StartPolling();
  embedding->SetEnvironment(nullptr, nullptr);
  base::RunLoop().RunUntilIdle();
  embedding->SetEnvironment(env(), context_holder_);
  PostToMainThread(ScriptTask("setTimeout(() => { record(); quit(); }, 10)"));
  RunUntilQuit();
  EXPECT_EQ(records_, 1);
  EXPECT_EQ(polls_.Get(&PollRecord::started), 0);
}

TEST_F(EventLoopEmbeddingTest, WatchFromTaskLoopIsRefusedOnceTheEmbedThreadOrPollingHasStarted) {
  RecordedEmbedding* embedding = CreateEmbedding();
  embedding->PrepareEmbedThread();
  EXPECT_FALSE(embedding->WatchFromTaskLoop());
  embedding->StartPolling();
  EXPECT_FALSE(embedding->WatchFromTaskLoop());
  PostToMainThread(ScriptTask("setTimeout(() => quit(), 10)"));
  RunUntilQuit();
  EXPECT_GE(polls_.Get(&PollRecord::finished), 1);
}

}  // namespace
}  // namespace runtime
