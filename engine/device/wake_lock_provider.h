#pragma once

// Makes wake locks (wake_lock.h). A lock without a page context belongs to no page: the caller alone decides
// when it is requested.

#include <string>

#include "engine/device/wake_lock.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/pending_receiver.h"

namespace device {

class WakeLockProvider {
 public:
  class Proxy;
  virtual ~WakeLockProvider() = default;

  // The new lock starts cancelled, of `type`; `description` says whom the system should name as holding it.
  virtual void GetWakeLockWithoutContext(WakeLockType type, WakeLockReason reason, std::string description,
                                         ipc::PendingReceiver<WakeLock> receiver) = 0;
};

class WakeLockProvider::Proxy : public ipc::InterfaceProxy<WakeLockProvider> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void GetWakeLockWithoutContext(WakeLockType type, WakeLockReason reason, std::string description,
                                 ipc::PendingReceiver<WakeLock> receiver) override {
    Post(&WakeLockProvider::GetWakeLockWithoutContext, type, reason, std::move(description), std::move(receiver));
  }
};

}  // namespace device
