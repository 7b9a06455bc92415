/*
 * Starts the thread for HTTP(S) loads on first demand and tears it down on request. The lock
 * guards the thread's creation and handover, while the curl multi handle is thread-local, created
 * and deleted by tasks on that thread.
 */
#include "engine/net/network_thread.h"

#include <memory>
#include <mutex>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/thread.h"
#include "engine/net/curl_multi.h"
#include "engine/net/http_url_loader.h"

namespace net {

namespace {

struct ThreadState {
  std::mutex lock;
  std::unique_ptr<base::Thread> thread;
};

ThreadState& State() {
  static base::NoDestructor<ThreadState> state;
  return *state;
}

thread_local CurlMulti* current_multi = nullptr;

void StartOnThread() { current_multi = new CurlMulti(); }

void StopOnThread() {
  // Loaders go first, while the multi handle that carries their transfers still exists.
  DestroyHttpUrlLoadersOnThisThread();
  delete current_multi;
  current_multi = nullptr;
}

}  // namespace

scoped_refptr<base::SingleThreadTaskRunner> NetworkThread::GetTaskRunner() {
  ThreadState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.thread) {
    CurlMulti::InitializeGlobally();
    state.thread = std::make_unique<base::Thread>("NetworkService");
    state.thread->Start();
    // Posted under the lock before any caller gets the runner, so the handle exists before the
    // first load runs.
    state.thread->task_runner()->PostTask(base::BindOnce(&StartOnThread));
  }
  return state.thread->task_runner();
}

CurlMulti& NetworkThread::GetCurlMulti() {
  CHECK(current_multi) << "curl is used off the network thread";
  return *current_multi;
}

void NetworkThread::Stop() {
  std::unique_ptr<base::Thread> thread;
  {
    ThreadState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    thread = std::move(state.thread);
  }
  // The lock is already released, so a task calling GetTaskRunner cannot deadlock with the join.
  if (!thread) return;
  thread->task_runner()->PostTask(base::BindOnce(&StopOnThread));
  thread->Stop();
}

}  // namespace net
