#pragma once

// The power-save blocker module: scripts keep the system (or the display too) from sleeping. Each start
// gives a blocker an id; however many are active, the object holds at most one wake lock of the device
// service and keeps its type at the strongest kind any active blocker asks for (the display kind wins). The
// lock is made on the first start, requested while any blocker is active and cancelled when the last one
// stops; going with the object's wrapper drops it, which releases it.
//
// Main thread only. The device service's answers are not waited for: the calls are messages over the pipe.

#include <v8.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/device/wake_lock.h"
#include "engine/device/wake_lock_provider.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/remote.h"

namespace api {

inline constexpr char kPowerSaveBlockerExportName[] = "powerSaveBlocker";
inline constexpr char kPowerSaveBlockerTypeName[] = "PowerSaveBlocker";
// The blocker types scripts name.
inline constexpr char kPreventAppSuspensionName[] = "prevent-app-suspension";
inline constexpr char kPreventDisplaySleepName[] = "prevent-display-sleep";
// Who the system names as holding the lock.
inline constexpr char kWakeLockDescription[] = "Kestrane";

void InitializePowerSaveBlockerModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context, void* priv);

class PowerSaveBlocker : public gin::Wrappable<PowerSaveBlocker> {
 public:
  // Hands a new wake-lock provider pipe to the device service.
  using ProviderBinder = base::RepeatingCallback<void(ipc::PendingReceiver<device::WakeLockProvider>)>;

  static gin::WrapperInfo kWrapperInfo;

  // The object with its wrapper, which owns it; null when no wrapper can be made.
  static PowerSaveBlocker* Create(v8::Isolate* isolate, ProviderBinder bind_provider);

  PowerSaveBlocker(const PowerSaveBlocker&) = delete;
  PowerSaveBlocker& operator=(const PowerSaveBlocker&) = delete;

  // The members. Ids come from one counter of the process, from 0, never reused.
  int32_t Start(device::WakeLockType type);
  bool Stop(int32_t id);
  bool IsStarted(int32_t id) const;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kPowerSaveBlockerTypeName; }

 private:
  using Blocker = std::pair<int32_t, device::WakeLockType>;

  explicit PowerSaveBlocker(ProviderBinder bind_provider);
  ~PowerSaveBlocker() override;

  std::vector<Blocker>::iterator Find(int32_t id);
  std::vector<Blocker>::const_iterator Find(int32_t id) const;
  void UpdateWakeLock();
  device::WakeLock* GetWakeLock();

  ProviderBinder bind_provider_;
  device::WakeLockType current_lock_type_ = device::WakeLockType::kPreventAppSuspension;
  bool wake_lock_active_ = false;
  // Ascending by id.
  std::vector<Blocker> blockers_;
  ipc::Remote<device::WakeLock> wake_lock_;
};

}  // namespace api
