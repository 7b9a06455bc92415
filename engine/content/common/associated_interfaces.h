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
#include <string>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/content/common/binder_map.h"
#include "engine/content/common/generic_pending_receiver.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pending_receiver.h"

namespace content {

// The binders of one side of a frame, by interface name.
class AssociatedInterfaceRegistry {
 public:
  template <typename Interface>
  void AddInterface(base::RepeatingCallback<void(ipc::PendingReceiver<Interface>)> binder) {
    binders_.Add<Interface>(std::move(binder));
  }
  void RemoveInterface(const std::string& name) { binders_.Remove(name); }
  bool HasInterface(const std::string& name) const { return binders_.Contains(name); }

  // False, the receiver untouched, when no binder has the name.
  bool TryBindInterface(GenericPendingReceiver& receiver) { return binders_.TryBind(receiver); }
  // For a bind request from another process: the endpoint it named.
  bool TryBindInterface(const std::string& name, ipc::Connection& connection, uint32_t endpoint) {
    return binders_.TryBind(name, connection, endpoint);
  }

 private:
  BinderMap binders_;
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
