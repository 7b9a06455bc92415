#pragma once

// The receiving end of a message pipe, bound to an implementation on the sequence that binds it.
//
//   class Loader : public net::UrlLoader {
//     ipc::Receiver<net::UrlLoader> receiver_{this};
//   };
//   receiver_.Bind(std::move(pending_receiver));
//   receiver_.set_disconnect_handler(base::BindOnce(&Loader::OnPipeClosed, base::Unretained(this)));
//
// Calls run as tasks on that sequence, in order. The disconnect handler is posted there once the remote is gone,
// after every call it made. Nothing runs after reset() or destruction of this Receiver.

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/pipe_state.h"

namespace ipc {

template <typename Interface>
class Receiver {
 public:
  explicit Receiver(Interface* impl) : impl_(impl) { CHECK(impl_); }
  Receiver(Interface* impl, PendingReceiver<Interface> pending) : Receiver(impl) { Bind(std::move(pending)); }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { reset(); }

  void Bind(PendingReceiver<Interface> pending) {
    CHECK(!is_bound()) << "the receiver is already bound";
    CHECK(pending.is_valid());
    state_ = pending.PassState();
    state_->BindReceiver(base::BindRepeating(&Receiver::Dispatch, weak_factory_.GetWeakPtr()),
                         base::BindOnce(&Receiver::OnRemoteClosed, weak_factory_.GetWeakPtr()));
  }

  PendingRemote<Interface> BindNewPipeAndPassRemote() {
    PendingRemote<Interface> remote;
    Bind(remote.InitWithNewPipeAndPassReceiver());
    return remote;
  }

  bool is_bound() const { return state_ != nullptr; }

  // Closes the pipe; calls still on their way are dropped.
  void reset() {
    weak_factory_.InvalidateWeakPtrs();
    if (state_) state_->CloseReceiver();
    state_ = nullptr;
    disconnect_handler_.Reset();
    disconnect_with_reason_handler_.Reset();
    held_.clear();
    running_held_ = false;  // a Resume running the held calls stops: its calls are gone with the pipe
    remote_closed_while_holding_ = false;
  }

  // Hands the pipe on as a pending end, unclosed: calls the remote makes from now on wait for the next
  // receiver. Call from inside one of this receiver's calls when none is held: calls already on their way here
  // are dropped.
  PendingReceiver<Interface> Unbind() {
    CHECK(is_bound()) << "unbinding an unbound receiver";
    CHECK(held_.empty()) << "calls are held";
    weak_factory_.InvalidateWeakPtrs();
    state_->UnbindReceiver();
    disconnect_handler_.Reset();
    disconnect_with_reason_handler_.Reset();
    paused_ = false;
    remote_closed_while_holding_ = false;
    return PendingReceiver<Interface>(std::move(state_));
  }

  void set_disconnect_handler(base::OnceClosure handler) { disconnect_handler_ = std::move(handler); }
  // Also told the reason the remote gave when it closed from another process (code 0 and an empty text when
  // it gave none). Replaces the plain handler.
  void set_disconnect_with_reason_handler(base::OnceCallback<void(uint32_t, const std::string&)> handler) {
    disconnect_with_reason_handler_ = std::move(handler);
  }

  // Closes the pipe and gives the remote, when it is in another process, this reason.
  void ResetWithReason(uint32_t code, const std::string& description) {
    if (state_) state_->CloseReceiver(CloseReason{code, description});
    reset();
  }

  // Told true just before each call runs and false just after (also when the call ended the receiver), for a
  // set that needs to know whose call runs.
  void set_dispatch_observer(base::RepeatingCallback<void(bool)> observer) { dispatch_observer_ = std::move(observer); }

  // Calls wait while paused and run, in order, after Resume. Resume called from inside one of the calls it
  // runs only lifts the pause: the outer Resume goes on with the calls that waited, in order.
  void Pause() { paused_ = true; }
  void Resume() {
    paused_ = false;
    if (running_held_) return;
    running_held_ = true;
    base::WeakPtr<Receiver> alive = weak_factory_.GetWeakPtr();
    while (!paused_ && !held_.empty()) {
      typename internal::PipeState<Interface>::Call call = std::move(held_.front());
      held_.pop_front();
      DispatchNow(std::move(call));
      if (!alive) return;  // the call ended the receiver
    }
    running_held_ = false;
    if (!paused_ && remote_closed_while_holding_) {
      remote_closed_while_holding_ = false;
      NotifyRemoteClosed();  // last: the handler may destroy this object
    }
  }

 private:
  void Dispatch(typename internal::PipeState<Interface>::Call call) {
    // A call that comes in while older ones still wait (a held call may run a nested loop) goes behind them.
    if (paused_ || !held_.empty()) {
      held_.push_back(std::move(call));
      return;
    }
    DispatchNow(std::move(call));
  }

  void DispatchNow(typename internal::PipeState<Interface>::Call call) {
    // A copy: the call may end this receiver, and the observer must still hear that the call is over.
    const base::RepeatingCallback<void(bool)> observer = dispatch_observer_;
    if (observer) observer.Run(true);
    call->Dispatch(impl_);
    if (observer) observer.Run(false);
  }
  void OnRemoteClosed() {
    // After the calls the remote made: those still held come first.
    if (paused_ || !held_.empty()) {
      remote_closed_while_holding_ = true;
      return;
    }
    NotifyRemoteClosed();
  }

  void NotifyRemoteClosed() {
    // The handlers may destroy this object.
    if (disconnect_with_reason_handler_) {
      const std::optional<CloseReason> reason = state_->close_reason();
      auto handler = std::move(disconnect_with_reason_handler_);
      std::move(handler).Run(reason ? reason->code : 0, reason ? reason->description : std::string());
      return;
    }
    base::OnceClosure handler = std::move(disconnect_handler_);
    if (handler) std::move(handler).Run();
  }

  Interface* const impl_;
  scoped_refptr<internal::PipeState<Interface>> state_;
  base::OnceClosure disconnect_handler_;
  base::OnceCallback<void(uint32_t, const std::string&)> disconnect_with_reason_handler_;
  base::RepeatingCallback<void(bool)> dispatch_observer_;
  bool paused_ = false;
  bool running_held_ = false;
  bool remote_closed_while_holding_ = false;
  std::deque<typename internal::PipeState<Interface>::Call> held_;
  base::WeakPtrFactory<Receiver> weak_factory_{this};
};

}  // namespace ipc
