#pragma once

// A wake lock of the device service: while it is requested the system does not sleep (and, with the display
// type, neither does the display). A lock is made by the provider (wake_lock_provider.h) and requested and
// cancelled over its pipe; dropping the remote releases it as a cancel would.

#include <cstdint>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"

namespace device {

enum class WakeLockType : int32_t {
  // The system stays awake; the display may turn off.
  kPreventAppSuspension = 0,
  // The system and the display stay awake.
  kPreventDisplaySleep = 1,
};

enum class WakeLockReason : int32_t {
  kAudioPlayback = 0,
  kVideoPlayback = 1,
  kOther = 2,
};

class WakeLock {
 public:
  class Proxy;
  virtual ~WakeLock() = default;

  // Idempotent: a requested lock stays requested, a cancelled one cancelled.
  virtual void RequestWakeLock() = 0;
  virtual void CancelWakeLock() = 0;
  // The reply tells whether the type was taken.
  virtual void ChangeType(WakeLockType type, base::OnceCallback<void(bool)> reply) = 0;
};

class WakeLock::Proxy : public ipc::InterfaceProxy<WakeLock> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void RequestWakeLock() override { Post(&WakeLock::RequestWakeLock); }
  void CancelWakeLock() override { Post(&WakeLock::CancelWakeLock); }
  void ChangeType(WakeLockType type, base::OnceCallback<void(bool)> reply) override {
    Post(&WakeLock::ChangeType, type, std::move(reply));
  }
};

}  // namespace device
