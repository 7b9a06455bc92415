#pragma once

// The calling end of a message pipe, bound to the sequence that binds it.
//
//   ipc::Remote<net::UrlLoaderFactory> factory(std::move(pending_remote));
//   factory.set_disconnect_handler(base::BindOnce(&Owner::OnFactoryGone, weak_ptr));
//   factory->CreateLoaderAndStart(...);     // posted to the receiver's sequence
//
// Used on one sequence. The disconnect handler is posted there once the receiving end is gone (it never runs
// after reset() or destruction of this Remote).

#include <memory>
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
class Remote {
 public:
  using Proxy = typename Interface::Proxy;

  Remote() = default;
  explicit Remote(PendingRemote<Interface> pending) { Bind(std::move(pending)); }
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;
  ~Remote() { reset(); }

  void Bind(PendingRemote<Interface> pending) {
    CHECK(!is_bound()) << "the remote is already bound";
    CHECK(pending.is_valid());
    state_ = pending.PassState();
    connected_ = true;
    proxy_ = std::make_unique<Proxy>(state_);
    state_->BindRemote(base::BindOnce(&Remote::OnReceiverClosed, weak_factory_.GetWeakPtr()));
  }

  PendingReceiver<Interface> BindNewPipeAndPassReceiver() {
    PendingRemote<Interface> pending;
    PendingReceiver<Interface> receiver = pending.InitWithNewPipeAndPassReceiver();
    Bind(std::move(pending));
    return receiver;
  }

  bool is_bound() const { return state_ != nullptr; }
  // False once the disconnect notification has arrived.
  bool is_connected() const { return is_bound() && connected_; }

  // Closes the pipe.
  void reset() {
    weak_factory_.InvalidateWeakPtrs();
    proxy_.reset();
    if (state_) state_->CloseRemote();
    state_ = nullptr;
    connected_ = false;
    disconnect_handler_.Reset();
  }

  void set_disconnect_handler(base::OnceClosure handler) { disconnect_handler_ = std::move(handler); }

  Proxy* get() const {
    CHECK(proxy_) << "calling through an unbound remote";
    return proxy_.get();
  }
  Proxy* operator->() const { return get(); }

 private:
  void OnReceiverClosed() {
    connected_ = false;
    // The handler may destroy this object.
    base::OnceClosure handler = std::move(disconnect_handler_);
    if (handler) std::move(handler).Run();
  }

  scoped_refptr<internal::PipeState<Interface>> state_;
  std::unique_ptr<Proxy> proxy_;
  bool connected_ = false;
  base::OnceClosure disconnect_handler_;
  base::WeakPtrFactory<Remote> weak_factory_{this};
};

}  // namespace ipc
