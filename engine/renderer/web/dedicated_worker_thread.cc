/*
 * Runs a worker's isolate, context and script on a thread of its own and carries messages, errors
 * and the end between it and the page. Start posts Run, which builds the isolate and scope and
 * evaluates the source; later tasks deliver messages, and Shutdown takes down on the same thread
 * what Run built. stop_requested_, set once under the mutex by Terminate or CloseFromWorker,
 * decides who posts Shutdown and keeps Run and DeliverMessage from starting script. Notices to the
 * page are posted to the runner that Start saved and go through the weak pointer.
 */
#include "engine/renderer/web/dedicated_worker_thread.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/renderer/web/worker_context_client.h"
#include "engine/renderer/web/worker_isolate.h"

namespace web {

DedicatedWorkerThread::DedicatedWorkerThread(int worker_id, net::Url url, std::string source,
                                             node::MultiIsolatePlatform* platform, WorkerContextClient* client,
                                             base::WeakPtr<PageSide> page_side)
    : worker_id_(worker_id),
      url_(std::move(url)),
      source_(std::move(source)),
      platform_(platform),
      client_(client),
      page_side_(std::move(page_side)),
      thread_("DedicatedWorker") {
  CHECK(platform_);
}

DedicatedWorkerThread::~DedicatedWorkerThread() {
  Terminate();
  Join();
}

void DedicatedWorkerThread::Start() {
  CHECK(!thread_.IsRunning()) << "a worker starts once";
  // Must be set before the thread starts, as the worker's tasks read it without a lock.
  page_runner_ = base::SingleThreadTaskRunner::CurrentDefaultHandle::Get();
  thread_.Start();
  // The task can hold a bare pointer because the destructor joins the thread before the members
  // go.
  thread_.task_runner()->PostTask(base::BindOnce(&DedicatedWorkerThread::Run, base::Unretained(this)));
}

void DedicatedWorkerThread::PostMessageToWorker(ipc::TransferableMessage message) {
  if (!thread_.IsRunning()) return;
  thread_.task_runner()->PostTask(
      base::BindOnce(&DedicatedWorkerThread::DeliverMessage, base::Unretained(this), std::move(message)));
}

void DedicatedWorkerThread::Terminate() {
  if (!RequestStop(/*interrupt_script=*/true)) return;
  if (thread_.IsRunning()) {
    thread_.task_runner()->PostTask(base::BindOnce(&DedicatedWorkerThread::Shutdown, base::Unretained(this)));
  }
}

void DedicatedWorkerThread::Join() {
  // The thread's last task, the shut-down, runs before the stop request that Stop queues behind it.
  thread_.Stop();
}

bool DedicatedWorkerThread::RequestStop(bool interrupt_script) {
  std::lock_guard lock(mutex_);
  if (stop_requested_) return false;
  stop_requested_ = true;
  // A script that runs now (or the next one the isolate starts) ends at once; the shut-down lets script run
  // again for the worker's last notices.
  if (interrupt_script && running_isolate_) {
    // Called with the mutex held, so an interrupter must not call back into SetScriptInterrupter
    // or RequestStop.
    if (script_interrupter_) {
      script_interrupter_();
    } else {
      running_isolate_->TerminateExecution();
    }
  }
  return true;
}

void DedicatedWorkerThread::SetScriptInterrupter(std::function<void()> interrupter) {
  std::lock_guard lock(mutex_);
  script_interrupter_ = std::move(interrupter);
}

void DedicatedWorkerThread::Run() {
  isolate_ = std::make_unique<WorkerIsolate>(platform_);
  v8::Isolate* isolate = isolate_->isolate();
  // The lock and the entered isolate outlast this task; Shutdown undoes both.
  locker_.emplace(isolate);
  isolate->Enter();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  WorkerGlobalScope::Host* host = this;
  scope_ = std::make_unique<WorkerGlobalScope>(context, url_, platform_, host);
  {
    std::lock_guard lock(mutex_);
    // Shutdown still finds the isolate and scope to take down, and as announced_ is false the
    // client hears nothing.
    if (stop_requested_) return;
  }
  // The embedder sets up its part of the context uninterrupted: a stop asked meanwhile comes after it.
  if (client_) client_->WorkerScriptReadyForEvaluation(context);
  announced_ = true;
  {
    std::lock_guard lock(mutex_);
    if (stop_requested_) return;
    // From here RequestStop can interrupt. Setting this under the lock that checked the flag
    // leaves no gap: a stop comes either before, and Run returns above, or after, and finds the
    // isolate.
    running_isolate_ = isolate;
  }
  scope_->EvaluateScript(source_);
}

void DedicatedWorkerThread::DeliverMessage(ipc::TransferableMessage message) {
  if (ended_ || !scope_) return;
  {
    // Messages queued ahead of Shutdown are dropped once a stop is asked for.
    std::lock_guard lock(mutex_);
    if (stop_requested_) return;
  }
  scope_->DispatchMessage(std::move(message));
}

void DedicatedWorkerThread::Shutdown() {
  if (ended_) return;
  ended_ = true;
  if (isolate_) {
    v8::Isolate* isolate = isolate_->isolate();
    {
      // Once this is null no stop can terminate the isolate, so none can undo the cancel below or
      // reach the isolate after its disposal.
      std::lock_guard lock(mutex_);
      running_isolate_ = nullptr;
    }
    isolate->CancelTerminateExecution();
    {
      v8::HandleScope handle_scope(isolate);
      v8::Local<v8::Context> context = scope_->context();
      if (client_ && announced_) client_->WillDestroyWorkerContext(context);
      scope_.reset();
    }
    // The order counts: the handles went with the block above, then the isolate is exited,
    // unlocked and only then destroyed, since the locker's destructor still uses it.
    isolate->Exit();
    locker_.reset();
    isolate_.reset();
  }
  // The task binds values and not this object, which the page may have destroyed before the task
  // runs.
  page_runner_->PostTask(base::BindOnce(
      [](base::WeakPtr<PageSide> page_side, int worker_id) {
        if (page_side) page_side->DidStopWorker(worker_id);
      },
      page_side_, worker_id_));
}

void DedicatedWorkerThread::PostMessageToPage(ipc::TransferableMessage message) {
  page_runner_->PostTask(base::BindOnce(
      [](base::WeakPtr<PageSide> page_side, int worker_id, ipc::TransferableMessage message) {
        if (page_side) page_side->DidReceiveMessageFromWorker(worker_id, std::move(message));
      },
      page_side_, worker_id_, std::move(message)));
}

void DedicatedWorkerThread::CloseFromWorker() {
  // Nothing is interrupted: the task that called close() runs to its end, and Shutdown follows
  // from the queue.
  if (!RequestStop(/*interrupt_script=*/false)) return;
  // This is the worker's thread.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&DedicatedWorkerThread::Shutdown, base::Unretained(this)));
}

void DedicatedWorkerThread::ReportUncaughtException(const std::string& message) {
  page_runner_->PostTask(base::BindOnce(
      [](base::WeakPtr<PageSide> page_side, int worker_id, const std::string& message) {
        if (page_side) page_side->DidReportErrorInWorker(worker_id, message);
      },
      page_side_, worker_id_, message));
}

}  // namespace web
