#pragma once

// The engine's process-wide record of the GPU: whether hardware acceleration may be used, whether pages that
// made the GPU fail are kept from the 3D APIs (domain blocking), and the observers of its GPU information.
//
//   content::GpuDataManager* gpu = content::GpuDataManager::GetInstance();
//   gpu->AddObserver(this);                  // on the UI thread
//   gpu->DisableHardwareAcceleration();
//
// This engine runs without a GPU process, so both switches are only recorded for the parts that ask. The
// instance is made on first use (any thread) and lives until the process ends. Observers are added, removed
// and told on the UI thread; the switches may be used from any thread.

#include <atomic>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/observer_list.h"
#include "engine/content/browser/gpu_data_manager_observer.h"

namespace content {

class GpuDataManager {
 public:
  static GpuDataManager* GetInstance();

  GpuDataManager(const GpuDataManager&) = delete;
  GpuDataManager& operator=(const GpuDataManager&) = delete;

  void AddObserver(GpuDataManagerObserver* observer);
  void RemoveObserver(GpuDataManagerObserver* observer);

  // For the rest of the process's life.
  void DisableHardwareAcceleration();
  bool HardwareAccelerationEnabled() const { return hardware_acceleration_enabled_; }

  // For the rest of the process's life: no page is kept from the 3D APIs for having made the GPU fail.
  void DisableDomainBlockingFor3DAPIs();
  bool IsDomainBlockingFor3DAPIsEnabled() const { return domain_blocking_for_3d_apis_enabled_; }

  // The engine's own update path: tells the observers, in a task on the UI thread, that the GPU information
  // was updated. With no GPU whose information could change, only information requests (and tests) call it.
  // Any thread; dropped when the UI thread is not set up.
  void NotifyGpuInfoUpdate();

 private:
  friend class base::NoDestructor<GpuDataManager>;

  GpuDataManager();
  ~GpuDataManager();

  void NotifyObservers();

  base::ObserverList<GpuDataManagerObserver> observers_;
  std::atomic<bool> hardware_acceleration_enabled_{true};
  std::atomic<bool> domain_blocking_for_3d_apis_enabled_{true};
};

}  // namespace content
