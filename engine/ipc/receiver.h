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
  }

  void set_disconnect_handler(base::OnceClosure handler) { disconnect_handler_ = std::move(handler); }

 private:
  void Dispatch(typename internal::PipeState<Interface>::Call call) { std::move(call).Run(impl_); }
  void OnRemoteClosed() {
    // The handler may destroy this object.
    base::OnceClosure handler = std::move(disconnect_handler_);
    if (handler) std::move(handler).Run();
  }

  Interface* const impl_;
  scoped_refptr<internal::PipeState<Interface>> state_;
  base::OnceClosure disconnect_handler_;
  base::WeakPtrFactory<Receiver> weak_factory_{this};
};

}  // namespace ipc
