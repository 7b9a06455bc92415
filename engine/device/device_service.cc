/*
 * Simulates wake locks in memory and journals their changes. A provider call creates a lock under
 * a fresh id in wake_locks_, and the lock then serves its own pipe, keeping its state and
 * reporting real changes back through Record. When that pipe disconnects, ReleaseWakeLock journals
 * the release and destroys the lock. The query methods read the states of the locks still in the
 * map.
 */
#include "engine/device/device_service.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/ipc/receiver.h"

namespace device {

namespace {

std::string TypeText(WakeLockType type) { return std::to_string(static_cast<int32_t>(type)); }

}  // namespace

// One lock and the receiving end of its pipe. It holds a raw pointer to the service, which is
// valid because the service's map owns the lock.
class DeviceService::SimulatedWakeLock : public WakeLock {
 public:
  SimulatedWakeLock(DeviceService* service, int id, WakeLockType type, std::string description,
                    ipc::PendingReceiver<WakeLock> receiver)
      : service_(service), state_{type, std::move(description), false}, receiver_(this, std::move(receiver)) {
    // The service owns the lock, so the handler cannot outlive either.
    receiver_.set_disconnect_handler(base::BindOnce(&DeviceService::ReleaseWakeLock, base::Unretained(service), id));
  }

  const WakeLockState& state() const { return state_; }

  // WakeLock:
  void RequestWakeLock() override {
    if (state_.requested) return;
    state_.requested = true;
    service_->Record("request");
  }
  void CancelWakeLock() override {
    if (!state_.requested) return;
    state_.requested = false;
    service_->Record("cancel");
  }
  void ChangeType(WakeLockType type, base::OnceCallback<void(bool)> reply) override {
    // Only a different type is stored and journaled, but the reply below runs with true either
    // way.
    if (type != state_.type) {
      state_.type = type;
      service_->Record("type " + TypeText(type));
    }
    std::move(reply).Run(true);
  }

 private:
  DeviceService* const service_;
  WakeLockState state_;
  ipc::Receiver<WakeLock> receiver_;
};

DeviceService::DeviceService() = default;

// Defined here, where SimulatedWakeLock is complete, because destroying the map's unique_ptrs
// needs the full type.
DeviceService::~DeviceService() = default;

void DeviceService::BindWakeLockProvider(ipc::PendingReceiver<WakeLockProvider> receiver) {
  providers_.Add(this, std::move(receiver));
}

std::vector<WakeLockState> DeviceService::GetWakeLocks() const {
  std::vector<WakeLockState> states;
  // Ids only grow and the map is sorted by id, so this order is the order of creation.
  for (const auto& [id, lock] : wake_locks_) states.push_back(lock->state());
  return states;
}

bool DeviceService::IsSystemKeptAwake(WakeLockType* type) const {
  bool kept_awake = false;
  // Starts at the weaker type, and one requested display lock raises it. With a requested
  // suspension lock and an unrequested display lock the answer stays kPreventAppSuspension.
  WakeLockType strongest = WakeLockType::kPreventAppSuspension;
  for (const auto& [id, lock] : wake_locks_) {
    if (!lock->state().requested) continue;
    kept_awake = true;
    if (lock->state().type == WakeLockType::kPreventDisplaySleep) strongest = WakeLockType::kPreventDisplaySleep;
  }
  // With no lock requested, the caller's `type` is left untouched.
  if (kept_awake && type) *type = strongest;
  return kept_awake;
}

std::vector<std::string> DeviceService::TakeWakeLockJournal() { return std::exchange(journal_, {}); }

void DeviceService::GetWakeLockWithoutContext(WakeLockType type, WakeLockReason /*reason*/, std::string description,
                                              ipc::PendingReceiver<WakeLock> receiver) {
  // The id is fixed before the lock is built, since its disconnect handler carries it to find the
  // map entry later.
  const int id = next_wake_lock_id_++;
  Record("create " + TypeText(type));
  wake_locks_.emplace(id,
                      std::make_unique<SimulatedWakeLock>(this, id, type, std::move(description), std::move(receiver)));
}

// Reached from the lock's own disconnect handler. A lock still requested gets just "release" in
// the journal, with no "cancel" before it.
void DeviceService::ReleaseWakeLock(int id) {
  auto lock = wake_locks_.find(id);
  CHECK(lock != wake_locks_.end()) << "a wake lock released twice";
  Record("release");
  // This destroys the lock along with its receiver, so it must stay the last step.
  wake_locks_.erase(lock);
}

}  // namespace device
