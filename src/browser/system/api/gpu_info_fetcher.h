#pragma once

// Answers scripts' requests for GPU information with dictionaries (gpu_info_dictionary_builder.h). Basic
// information is collected at once, and its promise resolved before the request returns. A request for
// complete information waits for the engine's GPU data manager to say that its information was updated (it is
// asked to collect every kind of extra information); one update resolves every waiting request, each with its
// own copy. A request that no update answers within kCompleteInfoTimeout is resolved with the record as it is
// then.
//
// One per process, made on first use and destroyed by the exit-time cleanup. Main thread only: the requests'
// own work runs in posted tasks, so the list of waiting requests never changes while it is walked. Requests
// still waiting when their isolate goes are dropped unsettled.

#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/base/time.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/gpu_data_manager_observer.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"

namespace content {
class GpuDataManager;
}

namespace api {

class GpuInfoFetcher : public content::GpuDataManagerObserver, public gin::PerIsolateData::DisposeObserver {
 public:
  static constexpr base::TimeDelta kCompleteInfoTimeout = base::TimeDelta::FromSeconds(10);
  // Every kind of extra information the data manager offers.
  static constexpr uint32_t kCompleteInfoRequestMask = 15;

  static GpuInfoFetcher* GetInstance();

  GpuInfoFetcher(const GpuInfoFetcher&) = delete;
  GpuInfoFetcher& operator=(const GpuInfoFetcher&) = delete;

  void GetBasicInfo(binding::Promise<base::Value> promise);
  void GetCompleteInfo(binding::Promise<base::Value> promise);

  // content::GpuDataManagerObserver:
  void OnGpuInfoUpdate() override;

  // gin::PerIsolateData::DisposeObserver:
  void OnIsolateWillBeDisposed() override;
  void OnIsolateDisposed() override {}

 private:
  struct PendingRequest {
    int id;
    binding::Promise<base::Value> promise;
  };

  GpuInfoFetcher();
  ~GpuInfoFetcher() override;
  static void DestroyInstance(void*);

  void QueueCompleteInfoRequest(binding::Promise<base::Value> promise);
  void ResolvePendingRequests();
  void ResolveAfterTimeout(int id);
  void WatchIsolate(v8::Isolate* isolate);

  std::vector<PendingRequest> pending_requests_;
  content::GpuDataManager* data_manager_;
  gin::PerIsolateData* watched_isolate_ = nullptr;
  int next_request_id_ = 0;

  base::WeakPtrFactory<GpuInfoFetcher> weak_factory_{this};
};

}  // namespace api
