/*
 * Keeps the page's dedicated workers in one map keyed by id, and carries messages, errors and
 * endings between the page's worker objects and the worker threads. An id is handed out at once,
 * while the script loads in a later task; until a thread exists, messages wait in the map entry.
 * An entry's frame doubles as its live mark: once it is null, nothing more is delivered in either
 * direction. An ended worker that has a thread keeps its entry until the thread reports that it
 * stopped and is joined.
 */
#include "engine/renderer/web/page_workers.h"

#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_observer.h"
#include "engine/renderer/web/message_port.h"
#include "engine/renderer/web/renderer_isolate.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/worker_constructor.h"

namespace web {

// Ends a frame's workers with the contexts that made them.
class PageWorkers::FrameWatch : public FrameObserver {
 public:
  FrameWatch(base::WeakPtr<PageWorkers> workers, Frame& frame) : workers_(std::move(workers)), frame_(frame) {}
  ~FrameWatch() override {
    // Forgetting the address lets a later frame allocated at the same place get a watch of its
    // own.
    if (workers_) workers_->watched_frames_.erase(&frame_);
  }

  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override {
    // Workers that the frame's other worlds started keep running.
    if (workers_) workers_->TerminateWorkersOf(frame_, world_id);
  }
  void OnFrameDestroyed() override {
    // World -1 matches all of the frame's worlds.
    if (workers_) workers_->TerminateWorkersOf(frame_, -1);
  }

 private:
  // Weak because the frame owns this watch and may outlive the PageWorkers.
  const base::WeakPtr<PageWorkers> workers_;
  Frame& frame_;
};

PageWorkers::PageWorkers() = default;

PageWorkers::~PageWorkers() {
  // Every thread is asked to end before the first is waited for.
  for (auto& [id, worker] : workers_) {
    if (worker.thread) worker.thread->Terminate();
  }
  for (auto& [id, worker] : workers_) {
    if (worker.thread) worker.thread->Join();
  }
}

int PageWorkers::Start(Frame& frame, int world_id, const net::Url& url) {
  // The insertion succeeds once per watched frame, so a frame that starts three workers still gets
  // one watch.
  if (watched_frames_.insert(&frame).second) {
    frame.AddOwnedObserver(std::make_unique<FrameWatch>(weak_factory_.GetWeakPtr(), frame));
  }
  const int worker_id = next_worker_id_++;
  Worker& worker = workers_[worker_id];
  worker.frame = &frame;
  worker.world_id = world_id;
  // Posted, so the caller has its id before the load begins or an error can be dispatched. The
  // weak pointer drops the task if this object goes first.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&PageWorkers::LoadAndStart, weak_factory_.GetWeakPtr(), worker_id, url));
  return worker_id;
}

void PageWorkers::LoadAndStart(int worker_id, net::Url url) {
  auto found = workers_.find(worker_id);
  if (found == workers_.end()) return;
  Frame* frame = found->second.frame;
  if (!frame) {
    workers_.erase(found);
    return;
  }
  std::optional<std::string> source;
  if (frame->client()) source = frame->client()->LoadWorkerScript(*frame, url);
  // The load may have run the page's tasks meanwhile.
  found = workers_.find(worker_id);
  if (found == workers_.end()) return;
  RendererIsolate* renderer_isolate = RendererIsolate::Current();
  if (!found->second.frame || !source || !renderer_isolate) {
    // The entry leaves the map before the error is dispatched, so a handler that terminates this
    // id finds nothing and cannot destroy the worker in use. The error is marked last because no
    // thread exists to report a stop later.
    Worker failed = std::move(found->second);
    workers_.erase(found);
    if (failed.frame) DispatchError(failed, worker_id, "The worker script " + url.spec() + " did not load", true);
    return;
  }
  found->second.thread =
      std::make_unique<DedicatedWorkerThread>(worker_id, url, std::move(*source), renderer_isolate->platform(),
                                              frame->client()->worker_context_client(), weak_factory_.GetWeakPtr());
  found->second.thread->Start();
  // Messages posted during the load go out in posting order, ahead of later ones, which
  // PostMessage hands straight to the thread.
  for (ipc::TransferableMessage& message : found->second.early_messages) {
    found->second.thread->PostMessageToWorker(std::move(message));
  }
  found->second.early_messages.clear();
}

void PageWorkers::PostMessage(int worker_id, ipc::TransferableMessage message) {
  auto found = workers_.find(worker_id);
  if (found == workers_.end() || !found->second.frame) return;
  if (found->second.thread) {
    found->second.thread->PostMessageToWorker(std::move(message));
  } else {
    found->second.early_messages.push_back(std::move(message));
  }
}

void PageWorkers::Terminate(int worker_id) {
  auto found = workers_.find(worker_id);
  if (found == workers_.end()) return;
  // Cleared before the thread ends, so messages and errors it still sends are dropped and
  // DidStopWorker notifies no object.
  found->second.frame = nullptr;
  // With no thread there will be no stop report, so the entry goes now; a pending LoadAndStart
  // then finds no entry and returns.
  if (!found->second.thread) {
    workers_.erase(found);
    return;
  }
  found->second.thread->Terminate();
}

void PageWorkers::TerminateWorkersOf(Frame& frame, int world_id) {
  // Ids are collected first because Terminate can erase entries, which would break a loop over the
  // map.
  std::vector<int> ids;
  for (const auto& [id, worker] : workers_) {
    if (worker.frame == &frame && (world_id < 0 || worker.world_id == world_id)) ids.push_back(id);
  }
  for (int id : ids) Terminate(id);
}

// The worker's frame must not be null. A null event type with the last flag set ends the object's
// tie to the worker without an event.
void PageWorkers::Forget(Worker& worker, int worker_id) {
  v8::Isolate* isolate = worker.frame->script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = worker.frame->script_contexts().ExistingContext(worker.world_id);
  if (!context.IsEmpty()) DispatchToWorkerObject(context, worker_id, nullptr, {}, /*last=*/true);
}

// Callers check the worker's frame first, as it is used here unchecked.
void PageWorkers::DispatchError(Worker& worker, int worker_id, const std::string& message, bool last) {
  v8::Isolate* isolate = worker.frame->script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = worker.frame->script_contexts().ExistingContext(worker.world_id);
  if (context.IsEmpty()) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> init = v8::Object::New(isolate);
  init->Set(context, ScriptText(isolate, "message"), ScriptText(isolate, message)).Check();
  DispatchToWorkerObject(context, worker_id, "error", init, last);
}

void PageWorkers::DidReceiveMessageFromWorker(int worker_id, ipc::TransferableMessage message) {
  auto found = workers_.find(worker_id);
  if (found == workers_.end() || !found->second.frame) return;
  Worker& worker = found->second;
  v8::Isolate* isolate = worker.frame->script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = worker.frame->script_contexts().ExistingContext(worker.world_id);
  if (context.IsEmpty()) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Array> ports;
  // Also fills in the ports, so it has to run before they are put on the event.
  v8::Local<v8::Value> data = ReadPostedMessage(context, message, &ports);
  v8::Local<v8::Object> init = v8::Object::New(isolate);
  init->Set(context, ScriptText(isolate, "data"), data).Check();
  init->Set(context, ScriptText(isolate, "ports"), ports).Check();
  DispatchToWorkerObject(context, worker_id, "message", init, /*last=*/false);
}

void PageWorkers::DidReportErrorInWorker(int worker_id, const std::string& message) {
  auto found = workers_.find(worker_id);
  if (found == workers_.end() || !found->second.frame) return;
  // An error does not end the worker: its entry stays and more events may follow.
  DispatchError(found->second, worker_id, message, /*last=*/false);
}

void PageWorkers::DidStopWorker(int worker_id) {
  auto found = workers_.find(worker_id);
  if (found == workers_.end()) return;
  // Moved out so the thread object outlives the erased entry until it has been joined.
  Worker stopped = std::move(found->second);
  workers_.erase(found);
  if (stopped.thread) stopped.thread->Join();
  // A worker that closed itself: its object forgets it.
  if (stopped.frame) Forget(stopped, worker_id);
}

}  // namespace web
