#pragma once

// Binders by interface name: each takes the receiving end of a pipe of its interface, after the values of the
// map's context (for a frame's map, the frame the request came from), and binds it to an implementation.
//
//   content::BinderMapWithContext<RenderFrameHost*> map;
//   map.Add<Echo>(base::BindRepeating([](RenderFrameHost* frame, ipc::PendingReceiver<Echo> receiver) { ... }));
//   map.TryBind(frame, generic_receiver);              // in this process
//   map.TryBind(frame, name, connection, endpoint);    // a request that came over a connection
//
// A name nobody binds is refused (false) and its receiver left as it was: the caller closes it. Adding a name
// again replaces its binder.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/content/common/generic_pending_receiver.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pipe_endpoint.h"

namespace content {

template <typename... Context>
class BinderMapWithContext {
 public:
  template <typename Interface>
  using Binder = base::RepeatingCallback<void(Context..., ipc::PendingReceiver<Interface>)>;

  template <typename Interface>
  void Add(Binder<Interface> binder) {
    binders_[Interface::kName] = std::make_unique<TypedBinder<Interface>>(std::move(binder));
  }
  void Remove(const std::string& name) { binders_.erase(name); }
  bool Contains(const std::string& name) const { return binders_.count(name) != 0; }
  size_t size() const { return binders_.size(); }

  bool TryBind(Context... context, GenericPendingReceiver& receiver) const {
    auto found = binders_.find(receiver.interface_name());
    if (found == binders_.end()) return false;
    found->second->Bind(context..., receiver);
    return true;
  }
  bool TryBind(Context... context, const std::string& name, ipc::Connection& connection, uint32_t endpoint) const {
    auto found = binders_.find(name);
    if (found == binders_.end()) return false;
    found->second->Bind(context..., connection, endpoint);
    return true;
  }

 private:
  struct BinderBase {
    virtual ~BinderBase() = default;
    virtual void Bind(Context... context, GenericPendingReceiver& receiver) const = 0;
    virtual void Bind(Context... context, ipc::Connection& connection, uint32_t endpoint) const = 0;
  };
  template <typename Interface>
  struct TypedBinder final : BinderBase {
    explicit TypedBinder(Binder<Interface> b) : bind(std::move(b)) {}
    void Bind(Context... context, GenericPendingReceiver& receiver) const override {
      bind.Run(context..., receiver.Take<Interface>());
    }
    void Bind(Context... context, ipc::Connection& connection, uint32_t endpoint) const override {
      bind.Run(context..., ipc::TakeReceiver<Interface>(connection, endpoint));
    }
    Binder<Interface> bind;
  };

  std::map<std::string, std::unique_ptr<BinderBase>, std::less<>> binders_;
};

// Binders that need nothing but the receiver.
using BinderMap = BinderMapWithContext<>;

}  // namespace content
