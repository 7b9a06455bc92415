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
#include <optional>
#include <string>
#include <tuple>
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
    disconnect_with_reason_handler_.Reset();
  }

  // Hands the pipe on as a pending end, unclosed: the calls made so far still reach the receiver, and this
  // Remote's disconnect handler never runs.
  PendingRemote<Interface> Unbind() {
    CHECK(is_bound()) << "unbinding an unbound remote";
    weak_factory_.InvalidateWeakPtrs();
    proxy_.reset();
    state_->UnbindRemote();
    connected_ = false;
    disconnect_handler_.Reset();
    disconnect_with_reason_handler_.Reset();
    return PendingRemote<Interface>(std::move(state_));
  }

  void set_disconnect_handler(base::OnceClosure handler) { disconnect_handler_ = std::move(handler); }
  // Also told the reason the receiver gave when it closed from another process (code 0 and an empty text when
  // it gave none). Replaces the plain handler.
  void set_disconnect_with_reason_handler(base::OnceCallback<void(uint32_t, const std::string&)> handler) {
    disconnect_with_reason_handler_ = std::move(handler);
  }

  // Child processes only, on the connection's sequence, for a pipe whose receiving end is in the parent:
  // blocks until the reply and returns its values, or nullopt when none came (the responder was dropped, the
  // pipe closed or the parent went). Calls made before it leave first.
  //   std::optional<std::tuple<std::string>> answer = echo.SyncCall(&Echo::Ask, "question");
  template <typename Method, typename... Given>
  auto SyncCall(Method method, Given&&... args) {
    using Traits = internal::MethodTraits<Method>;
    static_assert(Traits::kHasReply, "a synchronous call needs a method with a reply");
    using Reply = std::tuple_element_t<Traits::kArity - 1, typename Traits::Args>;
    using Values = typename internal::ReplyOf<Reply>::Values;
    std::optional<Values> result;
    CHECK(is_bound()) << "calling through an unbound remote";
    state_->SendSyncCall(std::make_unique<internal::BoundCall<Interface, Method, std::decay_t<Given>..., Reply>>(
        method, std::forward<Given>(args)..., internal::ReplyOf<Reply>::StoreInto(&result)));
    return result;
  }

  Proxy* get() const {
    CHECK(proxy_) << "calling through an unbound remote";
    return proxy_.get();
  }
  Proxy* operator->() const { return get(); }

 private:
  void OnReceiverClosed() {
    connected_ = false;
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

  scoped_refptr<internal::PipeState<Interface>> state_;
  std::unique_ptr<Proxy> proxy_;
  bool connected_ = false;
  base::OnceClosure disconnect_handler_;
  base::OnceCallback<void(uint32_t, const std::string&)> disconnect_with_reason_handler_;
  base::WeakPtrFactory<Remote> weak_factory_{this};
};

}  // namespace ipc
