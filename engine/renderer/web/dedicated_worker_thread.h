#pragma once

// One dedicated worker: a thread of its own with its own isolate (web::WorkerIsolate) and one context, in
// which the worker's script runs once the embedder's worker client has heard of the context. Messages cross
// between the page's thread and the worker's as structured-clone bytes, each way in order.
//
//   web::DedicatedWorkerThread worker(id, url, source, platform, client, std::move(page_side));
//   worker.Start();
//   worker.PostMessageToWorker(std::move(message));   // the page's thread
//   worker.Terminate();                  // any thread; the worker's end is told to the page side
//   worker.Join();                       // the page's thread: waits until the thread has ended
//
// Terminate interrupts whatever script the worker runs, then the worker's thread ends its context (the
// client's WillDestroyWorkerContext runs with script allowed again), disposes the isolate and tells the page
// side that it stopped. A worker's close() ends it the same way, after the task that called it.
//
// The page side is told everything on the thread that called Start, through the weak pointer it gave, so it
// may go at any time.

#include <node.h>
#include <v8.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread.h"
#include "engine/ipc/transferable_message.h"
#include "engine/net/url.h"
#include "engine/renderer/web/worker_global_scope.h"

namespace web {

class WorkerContextClient;
class WorkerIsolate;

class DedicatedWorkerThread : private WorkerGlobalScope::Host {
 public:
  // What the page side hears of its worker, on the page's thread.
  class PageSide {
   public:
    virtual ~PageSide() = default;
    virtual void DidReceiveMessageFromWorker(int worker_id, ipc::TransferableMessage message) = 0;
    virtual void DidReportErrorInWorker(int worker_id, const std::string& message) = 0;
    // The worker's thread is done with everything; Join returns at once from now on.
    virtual void DidStopWorker(int worker_id) = 0;
  };

  // `client` (may be null) is called on the worker's thread and must outlive the thread.
  DedicatedWorkerThread(int worker_id, net::Url url, std::string source, node::MultiIsolatePlatform* platform,
                        WorkerContextClient* client, base::WeakPtr<PageSide> page_side);
  DedicatedWorkerThread(const DedicatedWorkerThread&) = delete;
  DedicatedWorkerThread& operator=(const DedicatedWorkerThread&) = delete;
  // Terminates and joins.
  ~DedicatedWorkerThread() override;

  int worker_id() const { return worker_id_; }

  void Start();
  void PostMessageToWorker(ipc::TransferableMessage message);
  void Terminate();
  void Join();

 private:
  // The worker's thread.
  void Run();
  void DeliverMessage(ipc::TransferableMessage message);
  void Shutdown();

  // WorkerGlobalScope::Host:
  void PostMessageToPage(ipc::TransferableMessage message) override;
  void CloseFromWorker() override;
  void ReportUncaughtException(const std::string& message) override;
  void SetScriptInterrupter(std::function<void()> interrupter) override;

  // Asks the thread to end: false when it had been asked already.
  bool RequestStop(bool interrupt_script);

  const int worker_id_;
  const net::Url url_;
  const std::string source_;
  node::MultiIsolatePlatform* const platform_;
  WorkerContextClient* const client_;
  const base::WeakPtr<PageSide> page_side_;
  scoped_refptr<base::SingleThreadTaskRunner> page_runner_;
  base::Thread thread_;

  // Guards the isolate against termination outside the worker's own script: while it is made, while the
  // embedder sets up its context, and once it goes.
  std::mutex mutex_;
  bool stop_requested_ = false;
  v8::Isolate* running_isolate_ = nullptr;
  // What interrupts the running script instead of terminating the isolate's execution.
  std::function<void()> script_interrupter_;

  // The worker's thread only.
  std::unique_ptr<WorkerIsolate> isolate_;
  std::optional<v8::Locker> locker_;
  std::unique_ptr<WorkerGlobalScope> scope_;
  // The client heard of the context, so it hears of its end.
  bool announced_ = false;
  bool ended_ = false;
};

}  // namespace web
