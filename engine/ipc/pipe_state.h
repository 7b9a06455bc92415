#pragma once

// The shared middle of one message pipe of interface I: the calls in flight and both ends' state. Used through
// PendingRemote, PendingReceiver, Remote and Receiver, never directly.
//
// A call is a task posted to the receiver's sequence, never run inline, in the order the remote made them.
// Calls made before the receiver is bound wait here and are posted when it binds. When one end closes, the
// other end's disconnect notification is posted to its own sequence, after every call already posted there.

#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace ipc::internal {

template <typename Interface>
class PipeState : public base::RefCountedThreadSafe<PipeState<Interface>> {
 public:
  using Call = base::OnceCallback<void(Interface*)>;

  PipeState() = default;

  // Remote side. Any thread.
  void SendCall(Call call) {
    std::unique_lock<std::mutex> lock(lock_);
    if (receiver_closed_) {
      lock.unlock();
      return;  // `call` dies outside the lock: it may hold pipe ends of its own
    }
    if (deliver_) {
      receiver_runner_->PostTask(base::BindOnce(deliver_, std::move(call)));
      return;
    }
    queued_.push_back(std::move(call));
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

  void CloseRemote() {
    base::OnceClosure dropped;
    std::lock_guard<std::mutex> lock(lock_);
    remote_closed_ = true;
    dropped = std::move(on_receiver_closed_);
    if (on_remote_closed_) receiver_runner_->PostTask(std::move(on_remote_closed_));
  }

  // Receiver side. `deliver` runs each call on the calling sequence; `on_remote_closed` is posted there once the
  // remote is gone, after the calls it made.
  void BindReceiver(base::RepeatingCallback<void(Call)> deliver, base::OnceClosure on_remote_closed) {
    std::lock_guard<std::mutex> lock(lock_);
    receiver_runner_ = base::SequencedTaskRunner::CurrentDefaultHandle::Get();
    deliver_ = std::move(deliver);
    for (Call& call : queued_) receiver_runner_->PostTask(base::BindOnce(deliver_, std::move(call)));
    queued_.clear();
    if (remote_closed_) {
      receiver_runner_->PostTask(std::move(on_remote_closed));
      return;
    }
    on_remote_closed_ = std::move(on_remote_closed);
  }

  void CloseReceiver() {
    std::vector<Call> dropped_calls;
    base::RepeatingCallback<void(Call)> dropped_deliver;
    base::OnceClosure dropped_notification;
    std::lock_guard<std::mutex> lock(lock_);
    receiver_closed_ = true;
    dropped_calls = std::move(queued_);
    dropped_deliver = std::move(deliver_);
    dropped_notification = std::move(on_remote_closed_);
    if (on_receiver_closed_) remote_runner_->PostTask(std::move(on_receiver_closed_));
  }

 private:
  friend class base::RefCountedThreadSafe<PipeState<Interface>>;
  ~PipeState() = default;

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
};

}  // namespace ipc::internal
