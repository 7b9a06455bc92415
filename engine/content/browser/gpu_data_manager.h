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
#include <string>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/observer_list.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/gpu_data_manager_observer.h"
#include "engine/content/browser/gpu_info.h"

namespace content {

// Names and states of GpuDataManager::GetFeatureStatus.
inline constexpr const char* kGpuFeatureNames[] = {"2d_canvas",    "gpu_compositing", "rasterization", "video_decode",
                                                   "video_encode", "webgl",           "webgl2"};
inline constexpr char kGpuFeatureSoftware[] = "unavailable_software";
inline constexpr char kGpuFeatureOff[] = "unavailable_off";
inline constexpr char kGpuFeatureDisabledSoftware[] = "disabled_software";
inline constexpr char kGpuFeatureDisabledOff[] = "disabled_off";
// GpuAccessAllowed's reasons.
inline constexpr char kGpuAccessDisabledReason[] = "GPU access is disabled through the hardware-acceleration switch.";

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
  // Each graphics feature's state, by feature name (kGpuFeatureNames): with no GPU every feature runs in
  // software or is off; kSoftware/kOff while hardware acceleration is allowed, kDisabledSoftware/kDisabledOff
  // once it has been disabled.
  base::Value::Dict GetFeatureStatus() const;
  // Whether a GPU may be used; when not, `reason` (optional) tells why.
  bool GpuAccessAllowed(std::string* reason) const;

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
