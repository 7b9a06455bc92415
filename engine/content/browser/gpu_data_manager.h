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
#include <cstdint>
#include <optional>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/observer_list.h"
#include "engine/content/browser/gpu_data_manager_observer.h"
#include "engine/content/browser/gpu_info.h"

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

  // A copy of the current record: at first the basic collection's (made on the first question, which may
  // block), completed by RequestCompleteGpuInfoIfNeeded. UI thread.
  GpuInfo GetGPUInfo();
  // Asks for the extra information the kinds in `request_mask` describe (15: every kind); it arrives as a
  // posted task that completes the record and then tells the observers (NotifyGpuInfoUpdate). `delayed` asks
  // for the collection to wait for a quiet moment; here it changes nothing. UI thread.
  void RequestCompleteGpuInfoIfNeeded(uint32_t request_mask, bool delayed);

  // Tests: the record to answer with from now on, and whether requests for extra information are answered.
  void SetGpuInfoForTesting(const GpuInfo& info);
  void SetAnswersInfoRequestsForTesting(bool answers) { answers_info_requests_ = answers; }

  // The engine's own update path: tells the observers, in a task on the UI thread, that the GPU information
  // was updated. With no GPU whose information could change, only information requests (and tests) call it.
  // Any thread; dropped when the UI thread is not set up.
  void NotifyGpuInfoUpdate();

 private:
  friend class base::NoDestructor<GpuDataManager>;

  GpuDataManager();
  ~GpuDataManager();

  void NotifyObservers();
  void CompleteGpuInfo();

  base::ObserverList<GpuDataManagerObserver> observers_;
  std::optional<GpuInfo> gpu_info_;
  bool answers_info_requests_ = true;
  std::atomic<bool> hardware_acceleration_enabled_{true};
  std::atomic<bool> domain_blocking_for_3d_apis_enabled_{true};
};

}  // namespace content
