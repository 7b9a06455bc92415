#pragma once

// Interfaces a frame's two sides ask each other for by name: the main process's frame host asks the
// renderer's frame, and the renderer's frame asks the frame host (whose binders the browser client gives).
//
//   registry.AddInterface<Echo>(base::BindRepeating(&BindEcho));      // the serving side
//   ipc::Remote<Echo> echo;
//   frame_host->GetRemoteAssociatedInterfaces().GetInterface(echo.BindNewPipeAndPassReceiver());
//
// A request nobody serves is closed: the remote's disconnect handler runs. Requests to a frame keep the order
// of its other calls.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pipe_endpoint.h"

namespace content {

// The receiving end of a pipe of some interface, with that interface's name.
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

// The binders of one side of a frame, by interface name.
class AssociatedInterfaceRegistry {
 public:
  template <typename Interface>
  void AddInterface(base::RepeatingCallback<void(ipc::PendingReceiver<Interface>)> binder) {
    binders_[Interface::kName] = std::make_unique<Binder<Interface>>(std::move(binder));
  }
  void RemoveInterface(const std::string& name) { binders_.erase(name); }
  bool HasInterface(const std::string& name) const { return binders_.count(name) != 0; }

  // False, the receiver untouched, when no binder has the name.
  bool TryBindInterface(GenericPendingReceiver& receiver) {
    auto found = binders_.find(receiver.interface_name());
    if (found == binders_.end()) return false;
    found->second->Bind(receiver);
    return true;
  }
  // For a bind request from another process: the endpoint it named.
  bool TryBindInterface(const std::string& name, ipc::Connection& connection, uint32_t endpoint) {
    auto found = binders_.find(name);
    if (found == binders_.end()) return false;
    found->second->Bind(connection, endpoint);
    return true;
  }

 private:
  struct BinderBase {
    virtual ~BinderBase() = default;
    virtual void Bind(GenericPendingReceiver& receiver) = 0;
    virtual void Bind(ipc::Connection& connection, uint32_t endpoint) = 0;
  };
  template <typename Interface>
  struct Binder final : BinderBase {
    explicit Binder(base::RepeatingCallback<void(ipc::PendingReceiver<Interface>)> b) : bind(std::move(b)) {}
    void Bind(GenericPendingReceiver& receiver) override { bind.Run(receiver.Take<Interface>()); }
    void Bind(ipc::Connection& connection, uint32_t endpoint) override {
      bind.Run(ipc::TakeReceiver<Interface>(connection, endpoint));
    }
    base::RepeatingCallback<void(ipc::PendingReceiver<Interface>)> bind;
  };

  std::map<std::string, std::unique_ptr<BinderBase>, std::less<>> binders_;
};

// The other side of a frame, asked for interfaces.
class AssociatedInterfaceProvider {
 public:
  virtual ~AssociatedInterfaceProvider() = default;
  virtual void GetInterface(GenericPendingReceiver receiver) = 0;

  template <typename Interface>
  void GetInterface(ipc::PendingReceiver<Interface> receiver) {
    GetInterface(GenericPendingReceiver(std::move(receiver)));
  }
};

}  // namespace content
