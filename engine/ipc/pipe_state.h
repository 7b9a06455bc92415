#pragma once

// The shared middle of one message pipe of interface I: the calls in flight and both ends' state. Used through
// PendingRemote, PendingReceiver, Remote and Receiver, never directly.
//
// A call is a task posted to the receiver's sequence, never run inline, in the order the remote made them.
// Calls made before the receiver is bound wait here and are posted when it binds. A call that a connection
// reads on the receiver's own sequence is the exception: it runs in the task that read it (that read's batch
// runs in one task), unless pipe work that this thread posted to itself (a call, a disconnect notice of any
// pipe) has not run yet, so that what came before it on the wire still runs first. When one end closes, the
// other end's disconnect notification is posted to its own sequence, after every call already posted there.
//
// Either end may live in another process (engine/ipc/connection.h): the pipe is then linked to an endpoint of
// the connection. With the receiving end away, calls are written out as frames on the endpoint (on the
// connection's sequence, in the order they were made, the calls that waited here first); with the calling end
// away, the connection's frames become calls here. Closing the local end closes the endpoint, and a close
// from the peer closes the local end, with the peer's reason if it gave one. Neither end can tell.

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/call_message.h"
#include "engine/ipc/connection.h"

namespace ipc::internal {

// Pipe work that the current thread posted to itself and that has not run (or been dropped) yet.
inline thread_local int t_pipe_work_posted_here = 0;

// Counts one such task while it lives.
class PipeWorkPostedHere {
 public:
  PipeWorkPostedHere() { ++t_pipe_work_posted_here; }
  PipeWorkPostedHere(const PipeWorkPostedHere&) = delete;
  PipeWorkPostedHere& operator=(const PipeWorkPostedHere&) = delete;
  ~PipeWorkPostedHere() { --t_pipe_work_posted_here; }
};

// Posts `task` to `runner`, counted while it waits when `runner` is the current sequence.
inline void PostPipeWork(const scoped_refptr<base::SequencedTaskRunner>& runner, base::OnceClosure task) {
  if (!runner->RunsTasksInCurrentSequence()) {
    runner->PostTask(std::move(task));
    return;
  }
  runner->PostTask(
      base::BindOnce([](std::unique_ptr<PipeWorkPostedHere>, base::OnceClosure task) { std::move(task).Run(); },
                     std::make_unique<PipeWorkPostedHere>(), std::move(task)));
}

// Where the far end of a pipe is: an endpoint of a connection, used on the connection's sequence.
struct EndpointLink {
  base::WeakPtr<Connection> connection;
  uint32_t endpoint = 0;
  scoped_refptr<base::SequencedTaskRunner> runner;
};

template <typename Interface>
class PipeState : public base::RefCountedThreadSafe<PipeState<Interface>> {
 public:
  using Call = std::unique_ptr<CallMessage<Interface>>;

  PipeState() = default;

  // Remote side. Any thread.
  void SendCall(Call call) {
    std::unique_lock<std::mutex> lock(lock_);
    if (receiver_closed_) {
      lock.unlock();
      return;  // `call` dies outside the lock: it may hold pipe ends of its own
    }
    if (receiver_link_) {
      link_queue_.push_back({std::move(call), CurrentRunner()});
      if (receiver_link_->runner->RunsTasksInCurrentSequence() && link_queue_.size() == 1 && !flush_posted_) {
        lock.unlock();
        FlushLinkQueue();  // at once, so that a synchronous call made next cannot overtake it
        return;
      }
      PostFlush();
      return;
    }
    if (deliver_) {
      PostDelivery(std::move(call));
      return;
    }
    queued_.push_back(std::move(call));
  }

  // A call that the connection of the linked calling end has read, on the connection's sequence.
  void ReceiveCall(Call call) {
    std::unique_lock<std::mutex> lock(lock_);
    if (!deliver_ || t_pipe_work_posted_here != 0 || !receiver_runner_->RunsTasksInCurrentSequence()) {
      lock.unlock();
      return SendCall(std::move(call));
    }
    // A copy: the call may close the receiver, which drops `deliver_`, or end this state.
    const base::RepeatingCallback<void(Call)> deliver = deliver_;
    lock.unlock();
    deliver.Run(std::move(call));
  }

  // On the connection's sequence, with the receiving end away: blocks until the reply. False when none came.
  bool SendSyncCall(Call call) {
    std::unique_lock<std::mutex> lock(lock_);
    CHECK(receiver_link_ && receiver_link_->runner->RunsTasksInCurrentSequence())
        << "a synchronous call goes to another process, from the connection's sequence";
    if (receiver_closed_) return false;
    const EndpointLink link = *receiver_link_;
    lock.unlock();
    FlushLinkQueue();  // the calls made before this one leave first
    Connection* connection = link.connection.get();
    return connection && call->SendSync(*connection, link.endpoint);
  }

  // `on_receiver_closed` is posted to the calling sequence once the receiver is gone.
  void BindRemote(base::OnceClosure on_receiver_closed) {
    std::lock_guard<std::mutex> lock(lock_);
    remote_runner_ = base::SequencedTaskRunner::CurrentDefaultHandle::Get();
    if (receiver_closed_) {
      remote_runner_->PostTask(std::move(on_receiver_closed));
      return;
    }
    on_receiver_closed_ = std::move(on_receiver_closed);
  }

  // The remote goes back to a pending end: no notice for the sequence that bound it.
  void UnbindRemote() {
    base::OnceClosure dropped;
    std::lock_guard<std::mutex> lock(lock_);
    dropped = std::move(on_receiver_closed_);
  }

  void CloseRemote() {
    base::OnceClosure dropped;
    std::lock_guard<std::mutex> lock(lock_);
    if (remote_closed_) return;
    remote_closed_ = true;
    dropped = std::move(on_receiver_closed_);
    if (receiver_link_) PostClose(*receiver_link_, std::nullopt);
    if (on_remote_closed_) PostPipeWork(receiver_runner_, std::move(on_remote_closed_));
  }

  // Receiver side. `deliver` runs each call on the calling sequence; `on_remote_closed` is posted there once the
  // remote is gone, after the calls it made.
  void BindReceiver(base::RepeatingCallback<void(Call)> deliver, base::OnceClosure on_remote_closed) {
    std::lock_guard<std::mutex> lock(lock_);
    receiver_runner_ = base::SequencedTaskRunner::CurrentDefaultHandle::Get();
    deliver_ = std::move(deliver);
    for (Call& call : queued_) PostDelivery(std::move(call));
    queued_.clear();
    if (remote_closed_) {
      receiver_runner_->PostTask(std::move(on_remote_closed));
      return;
    }
    on_remote_closed_ = std::move(on_remote_closed);
  }

  // The receiver goes back to a pending end: later calls queue for the next one to bind.
  void UnbindReceiver() {
    base::RepeatingCallback<void(Call)> dropped_deliver;
    base::OnceClosure dropped_notification;
    std::lock_guard<std::mutex> lock(lock_);
    dropped_deliver = std::move(deliver_);
    dropped_notification = std::move(on_remote_closed_);
  }

  // `reason` reaches the remote, in this process (its disconnect handlers read close_reason()) or another.
  void CloseReceiver(std::optional<CloseReason> reason = std::nullopt) {
    std::vector<Call> dropped_calls;
    base::RepeatingCallback<void(Call)> dropped_deliver;
    base::OnceClosure dropped_notification;
    std::lock_guard<std::mutex> lock(lock_);
    if (receiver_closed_) return;
    receiver_closed_ = true;
    if (reason && !remote_link_ && !close_reason_) close_reason_ = reason;
    dropped_calls = std::move(queued_);
    dropped_deliver = std::move(deliver_);
    dropped_notification = std::move(on_remote_closed_);
    if (remote_link_) PostClose(*remote_link_, std::move(reason));
    if (on_receiver_closed_) PostPipeWork(remote_runner_, std::move(on_receiver_closed_));
  }

  // The receiving end now lives in another process. The calls that waited here leave first, in order, after
  // the frame that carries the endpoint.
  void LinkReceiverSide(EndpointLink link) {
    std::lock_guard<std::mutex> lock(lock_);
    CHECK(!deliver_ && !receiver_link_) << "a bound receiver cannot move to another process";
    receiver_link_ = link;
    for (Call& call : queued_) link_queue_.push_back({std::move(call), remote_runner_});
    queued_.clear();
    if (!link_queue_.empty()) PostFlush();
    if (remote_closed_) PostClose(link, std::nullopt);
  }

  // The calling end now lives in another process.
  void LinkRemoteSide(EndpointLink link) {
    std::lock_guard<std::mutex> lock(lock_);
    CHECK(!remote_link_ && !on_receiver_closed_) << "a bound remote cannot move to another process";
    remote_link_ = link;
    if (receiver_closed_) PostClose(link, std::nullopt);
  }

  // The peer closed the endpoint that leads to the receiving end (or the connection went): the local remote
  // hears it as a close, and the calls not written out yet are dropped with what they carry.
  void OnReceiverEndpointClosed(const std::optional<CloseReason>& reason) {
    std::vector<LinkedCall> unsent;
    {
      std::lock_guard<std::mutex> lock(lock_);
      receiver_link_.reset();  // gone already: closing must not close it again
      close_reason_ = reason;
      unsent = std::move(link_queue_);
      link_queue_.clear();
    }
    CloseReceiver();
  }

  // The peer closed the endpoint that leads to the calling end: the local receiver hears it as a close.
  void OnRemoteEndpointClosed(const std::optional<CloseReason>& reason) {
    {
      std::lock_guard<std::mutex> lock(lock_);
      remote_link_.reset();
      close_reason_ = reason;
    }
    CloseRemote();
  }

  // The reason the far end gave when it closed, if it gave one (for the disconnect handlers).
  std::optional<CloseReason> close_reason() {
    std::lock_guard<std::mutex> lock(lock_);
    return close_reason_;
  }

 private:
  friend class base::RefCountedThreadSafe<PipeState<Interface>>;
  ~PipeState() = default;

  static scoped_refptr<base::SequencedTaskRunner> CurrentRunner() {
    return base::SequencedTaskRunner::CurrentDefaultHandle::IsSet()
               ? base::SequencedTaskRunner::CurrentDefaultHandle::Get()
               : nullptr;
  }

  struct LinkedCall {
    Call call;
    scoped_refptr<base::SequencedTaskRunner> reply_runner;
  };

  // Under the lock, with a bound receiver.
  void PostDelivery(Call call) { PostPipeWork(receiver_runner_, base::BindOnce(deliver_, std::move(call))); }

  // Under the lock.
  void PostFlush() {
    if (flush_posted_) return;
    flush_posted_ = true;
    receiver_link_->runner->PostTask(base::BindOnce(&PipeState::FlushLinkQueue, scoped_refptr<PipeState>(this)));
  }

  // On the connection's sequence: writes out the calls for the linked receiving end, in order.
  void FlushLinkQueue() {
    std::unique_lock<std::mutex> lock(lock_);
    flush_posted_ = false;
    while (!link_queue_.empty() && receiver_link_) {
      LinkedCall next = std::move(link_queue_.front());
      link_queue_.erase(link_queue_.begin());
      const EndpointLink link = *receiver_link_;
      lock.unlock();
      if (Connection* connection = link.connection.get()) {
        next.call->Send(*connection, link.endpoint, std::move(next.reply_runner));
      }
      next.call.reset();
      lock.lock();
    }
  }

  static void PostClose(const EndpointLink& link, std::optional<CloseReason> reason) {
    link.runner->PostTask(base::BindOnce(
        [](base::WeakPtr<Connection> connection, uint32_t endpoint, std::optional<CloseReason> reason) {
          if (connection) connection->CloseEndpoint(endpoint, std::move(reason));
        },
        link.connection, link.endpoint, std::move(reason)));
  }

  // The functions above move what they drop into locals declared before their lock guard, so that it is
  // destroyed after the lock is released: a dropped call may hold pipe ends whose closing takes other locks.
  std::mutex lock_;
  bool remote_closed_ = false;
  bool receiver_closed_ = false;
  std::vector<Call> queued_;
  scoped_refptr<base::SequencedTaskRunner> receiver_runner_;
  base::RepeatingCallback<void(Call)> deliver_;
  base::OnceClosure on_remote_closed_;
  scoped_refptr<base::SequencedTaskRunner> remote_runner_;
  base::OnceClosure on_receiver_closed_;
  std::optional<EndpointLink> receiver_link_;
  std::vector<LinkedCall> link_queue_;  // calls for the linked receiving end, not yet written
  bool flush_posted_ = false;
  std::optional<EndpointLink> remote_link_;
  std::optional<CloseReason> close_reason_;
};

}  // namespace ipc::internal
