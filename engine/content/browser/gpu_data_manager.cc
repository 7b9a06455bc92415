#include "engine/content/browser/gpu_data_manager.h"

#include <string_view>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/content/browser/browser_thread.h"

namespace content {

// static
GpuDataManager* GpuDataManager::GetInstance() {
  static base::NoDestructor<GpuDataManager> instance;
  return instance.get();
}

GpuDataManager::GpuDataManager() = default;
GpuDataManager::~GpuDataManager() = default;

void GpuDataManager::AddObserver(GpuDataManagerObserver* observer) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  observers_.AddObserver(observer);
}

void GpuDataManager::RemoveObserver(GpuDataManagerObserver* observer) {
  // Not checked for the thread: observers leave while the main thread's objects are torn down, which may be
  // after the UI thread has been forgotten.
  observers_.RemoveObserver(observer);
}

void GpuDataManager::DisableHardwareAcceleration() { hardware_acceleration_enabled_ = false; }

void GpuDataManager::DisableDomainBlockingFor3DAPIs() { domain_blocking_for_3d_apis_enabled_ = false; }

base::Value::Dict GpuDataManager::GetFeatureStatus() const {
  const bool disabled = !hardware_acceleration_enabled_;
  base::Value::Dict status;
  for (const char* name : kGpuFeatureNames) {
    // Canvas, compositing, rasterization and video run on the processor; the 3D APIs need a GPU.
    const bool runs_in_software = std::string_view(name).substr(0, 5) != "webgl";
    const char* state = runs_in_software ? (disabled ? kGpuFeatureDisabledSoftware : kGpuFeatureSoftware)
                                         : (disabled ? kGpuFeatureDisabledOff : kGpuFeatureOff);
    status.Set(name, state);
  }
  return status;
}

bool GpuDataManager::GpuAccessAllowed(std::string* reason) const {
  if (hardware_acceleration_enabled_) return true;
  if (reason) *reason = kGpuAccessDisabledReason;
  return false;
}

void GpuDataManager::NotifyGpuInfoUpdate() {
  scoped_refptr<base::SingleThreadTaskRunner> ui = BrowserThread::GetTaskRunnerForThread(BrowserThread::UI);
  // The instance is never destroyed.
  if (ui) ui->PostTask(base::BindOnce(&GpuDataManager::NotifyObservers, base::Unretained(this)));
}

GpuInfo GpuDataManager::GetGPUInfo() {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  if (!gpu_info_) {
    gpu_info_.emplace();
    CollectBasicGraphicsInfo(&*gpu_info_);
  }
  return *gpu_info_;
}

void GpuDataManager::RequestCompleteGpuInfoIfNeeded(uint32_t /*request_mask*/, bool /*delayed*/) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  if (!answers_info_requests_) return;
  // The instance is never destroyed.
  BrowserThread::GetTaskRunnerForThread(BrowserThread::UI)
      ->PostTask(base::BindOnce(&GpuDataManager::CompleteGpuInfo, base::Unretained(this)));
}

void GpuDataManager::SetGpuInfoForTesting(const GpuInfo& info) { gpu_info_ = info; }

void GpuDataManager::CompleteGpuInfo() {
  GetGPUInfo();
  gpu_info_->aux_attributes.emplace();
  NotifyGpuInfoUpdate();
}

void GpuDataManager::NotifyObservers() {
  for (GpuDataManagerObserver& observer : observers_) observer.OnGpuInfoUpdate();
}

}  // namespace content
