#include "engine/content/browser/browser_main_runner.h"

#include <memory>

#include "engine/base/logging.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/browser_main_parts.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/net/network_thread.h"

namespace content {

namespace {

BrowserMainRunner* g_running = nullptr;

// Publishes a thread's runner for the time the thread is there.
class ScopedBrowserThread {
 public:
  ScopedBrowserThread(BrowserThread::ID identifier, scoped_refptr<base::SingleThreadTaskRunner> runner)
      : identifier_(identifier) {
    CHECK(!BrowserThread::IsThreadInitialized(identifier)) << "a browser thread is set up twice";
    BrowserThread::SetTaskRunnerForThread(identifier_, std::move(runner));
  }
  ScopedBrowserThread(const ScopedBrowserThread&) = delete;
  ScopedBrowserThread& operator=(const ScopedBrowserThread&) = delete;
  ~ScopedBrowserThread() { BrowserThread::SetTaskRunnerForThread(identifier_, nullptr); }

 private:
  const BrowserThread::ID identifier_;
};

// The main process's worker pool, unless the process made one before (tests do). Shut down once the main
// loop is over, which runs what the stages' shut-down posted to it (files being saved); deleted last.
class ScopedThreadPool {
 public:
  ScopedThreadPool() : owned_(!base::ThreadPoolInstance::Get()) {
    if (!owned_) return;
    base::ThreadPoolInstance::Create("Browser");
    base::ThreadPoolInstance::Get()->Start(base::RecommendedMaxNumberOfThreadsInThreadGroup(3, 8, 0.1, 0));
  }
  ScopedThreadPool(const ScopedThreadPool&) = delete;
  ScopedThreadPool& operator=(const ScopedThreadPool&) = delete;
  ~ScopedThreadPool() {
    if (owned_) base::ThreadPoolInstance::Destroy();
  }

  void Shutdown() {
    if (owned_) base::ThreadPoolInstance::Get()->Shutdown();
  }

 private:
  const bool owned_;
};

// Everything the stages share, torn down in reverse order of creation.
struct MainProcessState {
  ScopedThreadPool thread_pool;
  base::SingleThreadTaskExecutor main_executor;
  std::unique_ptr<ScopedBrowserThread> ui;
  std::unique_ptr<BrowserMainParts> parts;
  std::unique_ptr<base::Thread> io_thread;
  std::unique_ptr<ScopedBrowserThread> io;
};

void StartIoThread(MainProcessState& state) {
  state.io_thread = std::make_unique<base::Thread>("BrowserIo");
  state.io_thread->Start();
  state.io = std::make_unique<ScopedBrowserThread>(BrowserThread::IO, state.io_thread->task_runner());
}

// Lets the IO thread finish what was posted to it (still as the IO thread), then forgets it before the
// parts hear that the threads are gone. The network service's thread goes first, with the loads still on it.
void StopIoThread(MainProcessState& state) {
  net::NetworkThread::Stop();
  state.io_thread->Stop();
  state.io.reset();
  state.io_thread.reset();
  state.thread_pool.Shutdown();
  state.parts->ThreadsDestroyed();
}

}  // namespace

BrowserMainRunner::BrowserMainRunner(ContentBrowserClient* browser_client, const ContentMainParams& params)
    : browser_client_(browser_client), params_(params) {
  CHECK(browser_client_);
}

BrowserMainRunner::~BrowserMainRunner() = default;

BrowserMainRunner* BrowserMainRunner::Get() { return g_running; }

void BrowserMainRunner::SetResultCode(int code) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  result_code_ = code;
}

int BrowserMainRunner::Run() {
  CHECK(!ran_) << "a browser main runner runs once";
  ran_ = true;
  CHECK(!g_running) << "one browser main runner at a time";
  g_running = this;

  auto state = std::make_unique<MainProcessState>();
  state->ui = std::make_unique<ScopedBrowserThread>(BrowserThread::UI, state->main_executor.task_runner());
  state->parts = browser_client_->MakeMainParts(params_);
  CHECK(state->parts) << "the browser client made no main parts";

  int code = state->parts->PrepareEarlyInit();
  if (code == 0) {
    state->parts->CreateScriptEnvironment();
    state->parts->ToolkitReady();
    code = state->parts->PrepareThreads();
  }
  if (code == 0) {
    StartIoThread(*state);
    state->parts->ThreadsCreated();
    code = state->parts->PreMainLoopRun();
    if (code == 0) {
      base::RunLoop run_loop;
      state->parts->WillRunMainLoop(run_loop);
      run_loop.Run();
      state->parts->PostMainLoopRun();
      code = result_code_;
    }
    StopIoThread(*state);
  }

  // The parts go while the main thread's executor still exists: their destructors may post. What they posted
  // runs before the executor goes (pipes that closed tell their other ends, which then free themselves).
  state->parts.reset();
  base::RunLoop().RunUntilIdle();
  state.reset();
  g_running = nullptr;
  return code;
}

}  // namespace content
