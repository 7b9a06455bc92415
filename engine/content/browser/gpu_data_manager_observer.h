#pragma once

#include "engine/base/checked_observer.h"

namespace content {

// Told on the UI thread, in a task of its own, when the GPU data manager's GPU information was updated.
class GpuDataManagerObserver : public base::CheckedObserver {
 public:
  virtual void OnGpuInfoUpdate() {}

 protected:
  ~GpuDataManagerObserver() override = default;
};

}  // namespace content
