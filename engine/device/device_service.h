#pragma once

// The device service. With no power manager to ask here, its wake locks are simulated: the service keeps each
// lock's type, description and whether it is requested, and writes every change to a journal that tests read
// (a lock is made, changes type, is requested, is cancelled, is released). A lock whose remote goes is released
// at once, requested or not, as the system would release the lock of a process that ended.
//
//   device::DeviceService service;          // one per process, owned by the process's root object
//   ipc::Remote<device::WakeLockProvider> provider;
//   service.BindWakeLockProvider(provider.BindNewPipeAndPassReceiver());
//
// Used on the sequence that made it; the calls arrive there as tasks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/device/wake_lock.h"
#include "engine/device/wake_lock_provider.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver_set.h"

namespace device {

// One live lock as the simulated system sees it.
struct WakeLockState {
  WakeLockType type;
  std::string description;
  bool requested;
};

class DeviceService : public WakeLockProvider {
 public:
  DeviceService();
  DeviceService(const DeviceService&) = delete;
  DeviceService& operator=(const DeviceService&) = delete;
  ~DeviceService() override;

  void BindWakeLockProvider(ipc::PendingReceiver<WakeLockProvider> receiver);

  // The live locks, oldest first.
  std::vector<WakeLockState> GetWakeLocks() const;
  // Whether any live lock is requested; the strongest type requested goes to `type` when given.
  bool IsSystemKeptAwake(WakeLockType* type = nullptr) const;
  // The journal since the last call, oldest first, and empties it. Entries: "create <type>", "type <type>",
  // "request", "cancel", "release" (types as their numbers). Changes that change nothing (a second request, a
  // change to the current type) are not entries.
  std::vector<std::string> TakeWakeLockJournal();

  base::WeakPtr<DeviceService> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // WakeLockProvider:
  void GetWakeLockWithoutContext(WakeLockType type, WakeLockReason reason, std::string description,
                                 ipc::PendingReceiver<WakeLock> receiver) override;

 private:
  class SimulatedWakeLock;

  void ReleaseWakeLock(int id);
  void Record(std::string entry) { journal_.push_back(std::move(entry)); }

  ipc::ReceiverSet<WakeLockProvider> providers_;
  std::map<int, std::unique_ptr<SimulatedWakeLock>> wake_locks_;
  int next_wake_lock_id_ = 0;
  std::vector<std::string> journal_;

  base::WeakPtrFactory<DeviceService> weak_factory_{this};
};

}  // namespace device
