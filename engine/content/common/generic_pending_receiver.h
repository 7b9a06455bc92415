#pragma once

// The receiving end of a pipe of some interface, carried with that interface's name: what a side asks the
// other side for by name, before anyone knows which binder takes it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pipe_endpoint.h"

namespace content {

class GenericPendingReceiver {
 public:
  template <typename Interface>
  explicit GenericPendingReceiver(ipc::PendingReceiver<Interface> receiver)
      : interface_name_(Interface::kName), holder_(std::make_unique<Holder<Interface>>(std::move(receiver))) {}
  GenericPendingReceiver(GenericPendingReceiver&&) noexcept = default;
  GenericPendingReceiver& operator=(GenericPendingReceiver&&) noexcept = default;
  ~GenericPendingReceiver() = default;

  const std::string& interface_name() const { return interface_name_; }
  bool is_valid() const { return holder_ != nullptr; }

  // The typed end; the interface must be the one named.
  template <typename Interface>
  ipc::PendingReceiver<Interface> Take() {
    CHECK(holder_ && interface_name_ == Interface::kName) << "a receiver of " << interface_name_;
    auto receiver = std::move(static_cast<Holder<Interface>*>(holder_.get())->receiver);
    holder_.reset();
    return receiver;
  }

  // Asks the peer of `connection` to bind it for the frame `routing_id`.
  void SendBindRequest(ipc::Connection& connection, uint32_t routing_id) {
    CHECK(holder_);
    holder_->SendBindRequest(connection, routing_id);
    holder_.reset();
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
    virtual void SendBindRequest(ipc::Connection& connection, uint32_t routing_id) = 0;
  };
  template <typename Interface>
  struct Holder final : HolderBase {
    explicit Holder(ipc::PendingReceiver<Interface> r) : receiver(std::move(r)) {}
    void SendBindRequest(ipc::Connection& connection, uint32_t routing_id) override {
      ipc::BindInterface(connection, routing_id, std::move(receiver));
    }
    ipc::PendingReceiver<Interface> receiver;
  };

  std::string interface_name_;
  std::unique_ptr<HolderBase> holder_;
};

}  // namespace content
