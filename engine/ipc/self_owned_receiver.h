#pragma once

// A receiver that owns its implementation and dies with the pipe: when the remote goes (in this process or
// in another one), both are destroyed.
//
//   ipc::MakeSelfOwnedReceiver(std::make_unique<EchoImpl>(), std::move(pending_receiver));

#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"

namespace ipc {

template <typename Interface>
class SelfOwnedReceiver {
 public:
  SelfOwnedReceiver(const SelfOwnedReceiver&) = delete;
  SelfOwnedReceiver& operator=(const SelfOwnedReceiver&) = delete;

 private:
  template <typename I>
  friend void MakeSelfOwnedReceiver(std::unique_ptr<I> impl, PendingReceiver<I> receiver);

  SelfOwnedReceiver(std::unique_ptr<Interface> impl, PendingReceiver<Interface> pending)
      : impl_(std::move(impl)), receiver_(impl_.get(), std::move(pending)) {
    receiver_.set_disconnect_handler(base::BindOnce(&SelfOwnedReceiver::OnDisconnect, base::Unretained(this)));
  }
  ~SelfOwnedReceiver() = default;

  void OnDisconnect() { delete this; }

  std::unique_ptr<Interface> impl_;
  Receiver<Interface> receiver_;
};

template <typename Interface>
void MakeSelfOwnedReceiver(std::unique_ptr<Interface> impl, PendingReceiver<Interface> receiver) {
  // Owns itself: deleted by its disconnect handler.
  new SelfOwnedReceiver<Interface>(std::move(impl), std::move(receiver));
}

}  // namespace ipc
