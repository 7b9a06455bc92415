#pragma once

// The dedicated workers that the renderer's pages started (`new Worker(url)`), on the render thread. Each
// worker belongs to the frame context that made it: its script is loaded through that frame's client, its
// messages and errors are delivered to its Worker object there, and it is terminated when that context is
// released (a new document, the frame's end) or when its page calls terminate(). A worker that ends is
// joined once its thread has told so; whatever is left is terminated and joined when this object goes.
//
// Owned by the frame tree (FrameTree::workers); render thread only.

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/transferable_message.h"
#include "engine/net/url.h"
#include "engine/renderer/web/dedicated_worker_thread.h"

namespace web {

class Frame;

class PageWorkers : public DedicatedWorkerThread::PageSide {
 public:
  PageWorkers();
  PageWorkers(const PageWorkers&) = delete;
  PageWorkers& operator=(const PageWorkers&) = delete;
  ~PageWorkers() override;

  // A worker of `frame`'s context of `world_id` for the script at `url`: its id. The script is loaded and the
  // thread started from a task, so the worker's constructor returns first.
  int Start(Frame& frame, int world_id, const net::Url& url);
  void PostMessage(int worker_id, ipc::TransferableMessage message);
  // The worker ends; its Worker object hears nothing more.
  void Terminate(int worker_id);
  // Terminates the workers of `frame`'s context of `world_id`, or of all its contexts when `world_id` is -1.
  void TerminateWorkersOf(Frame& frame, int world_id);

  // Workers whose thread has not been joined yet.
  size_t size() const { return workers_.size(); }

 private:
  class FrameWatch;
  struct Worker {
    // Null once the worker no longer belongs to a context (terminated, or its context released).
    Frame* frame = nullptr;
    int world_id = 0;
    std::unique_ptr<DedicatedWorkerThread> thread;
    // Posted before the thread was made, for it in order.
    std::vector<ipc::TransferableMessage> early_messages;
  };

  void LoadAndStart(int worker_id, net::Url url);
  // The Worker object in its context hears the error; `last`: and forgets the worker afterwards.
  void DispatchError(Worker& worker, int worker_id, const std::string& message, bool last);
  // The Worker object forgets the worker: it delivers nothing more.
  void Forget(Worker& worker, int worker_id);

  // DedicatedWorkerThread::PageSide:
  void DidReceiveMessageFromWorker(int worker_id, ipc::TransferableMessage message) override;
  void DidReportErrorInWorker(int worker_id, const std::string& message) override;
  void DidStopWorker(int worker_id) override;

  int next_worker_id_ = 1;
  std::map<int, Worker> workers_;
  // The frames that have a watch (released contexts and the frame's end terminate their workers).
  std::set<Frame*> watched_frames_;
  base::WeakPtrFactory<PageWorkers> weak_factory_{this};
};

}  // namespace web
