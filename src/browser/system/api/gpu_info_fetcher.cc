/*
 * Settles script promises with GPU information, either at once from a fresh basic collection or
 * later from the data manager's record. A complete request is queued with an id, starts its own
 * timeout and asks the manager to collect; whichever of update and timeout comes first takes it
 * out of pending_requests_ and resolves it. The posted tasks hold weak pointers, so they do
 * nothing once the fetcher is destroyed.
 */
#include "src/browser/system/api/gpu_info_fetcher.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/base/at_exit.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/gpu_data_manager.h"
#include "src/browser/system/api/gpu_info_dictionary_builder.h"

namespace api {

namespace {

// Guards the creation and destruction of the instance only; the fetcher's own members rely on
// staying on the main thread.
std::mutex g_instance_lock;
GpuInfoFetcher* g_instance = nullptr;

}  // namespace

// static
GpuInfoFetcher* GpuInfoFetcher::GetInstance() {
  std::lock_guard<std::mutex> hold(g_instance_lock);
  if (!g_instance) {
    g_instance = new GpuInfoFetcher();
    // Registered in the same branch that creates the instance, so each instance gets exactly one
    // cleanup.
    base::AtExitManager::RegisterCallback(&GpuInfoFetcher::DestroyInstance, nullptr);
  }
  return g_instance;
}

// static
void GpuInfoFetcher::DestroyInstance(void*) {
  std::lock_guard<std::mutex> hold(g_instance_lock);
  delete g_instance;
  g_instance = nullptr;
}

GpuInfoFetcher::GpuInfoFetcher() : data_manager_(content::GpuDataManager::GetInstance()) {
  data_manager_->AddObserver(this);
}

GpuInfoFetcher::~GpuInfoFetcher() {
  content::GpuDataManager::GetInstance()->RemoveObserver(this);
  data_manager_ = nullptr;
  // Null when no complete request was ever queued or when the watched isolate has already gone.
  if (watched_isolate_) watched_isolate_->RemoveDisposeObserver(this);
  // Still waiting: dropped unsettled, the last first.
  while (!pending_requests_.empty()) pending_requests_.pop_back();
}

void GpuInfoFetcher::GetBasicInfo(binding::Promise<base::Value> promise) {
  DCHECK_ON_MAIN_THREAD();
  content::GpuInfo info;
  content::CollectBasicGraphicsInfo(&info);
  promise.Resolve(base::Value(BuildGpuInfoDictionary(info)));
}

void GpuInfoFetcher::GetCompleteInfo(binding::Promise<base::Value> promise) {
  DCHECK_ON_MAIN_THREAD();
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&GpuInfoFetcher::QueueCompleteInfoRequest, weak_factory_.GetWeakPtr(), std::move(promise)));
}

void GpuInfoFetcher::QueueCompleteInfoRequest(binding::Promise<base::Value> promise) {
  WatchIsolate(promise.isolate());
  // The timeout finds its request by id, because positions in the vector shift as other requests
  // are erased.
  const int id = next_request_id_++;
  pending_requests_.push_back(PendingRequest{id, std::move(promise)});
  // An update may never come: the request is answered with what there is by then.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      base::BindOnce(&GpuInfoFetcher::ResolveAfterTimeout, weak_factory_.GetWeakPtr(), id), kCompleteInfoTimeout);
  data_manager_->RequestCompleteGpuInfoIfNeeded(kCompleteInfoRequestMask, /*delayed=*/false);
}

void GpuInfoFetcher::OnGpuInfoUpdate() {
  // Posted so that promises settle in a task of their own and not inside the data manager's
  // notification.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&GpuInfoFetcher::ResolvePendingRequests, weak_factory_.GetWeakPtr()));
}

void GpuInfoFetcher::ResolvePendingRequests() {
  // One dictionary is built for the whole batch; each promise then gets a clone, since resolving
  // consumes the value it is given.
  const base::Value::Dict dictionary = BuildGpuInfoDictionary(data_manager_->GetGPUInfo());
  // Taken out first: a script that runs while a promise settles can only queue requests for a later task.
  std::vector<PendingRequest> requests = std::exchange(pending_requests_, {});
  for (PendingRequest& request : requests) request.promise.Resolve(base::Value(dictionary.Clone()));
  while (!requests.empty()) requests.pop_back();
}

void GpuInfoFetcher::ResolveAfterTimeout(int id) {
  auto request = std::find_if(pending_requests_.begin(), pending_requests_.end(),
                              [id](const PendingRequest& pending) { return pending.id == id; });
  // Timeouts are not cancelled when an update answers first, so a late one finds no request with
  // its id and ends here.
  if (request == pending_requests_.end()) return;
  // The promise is moved out before the erase, which invalidates the iterator, and resolved last,
  // when the list is already consistent.
  binding::Promise<base::Value> promise = std::move(request->promise);
  pending_requests_.erase(request);
  promise.Resolve(base::Value(BuildGpuInfoDictionary(data_manager_->GetGPUInfo())));
}

void GpuInfoFetcher::WatchIsolate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  // Requests from the isolate already watched need no second registration; a different isolate
  // replaces the watched one.
  if (!data || data == watched_isolate_) return;
  if (watched_isolate_) watched_isolate_->RemoveDisposeObserver(this);
  watched_isolate_ = data;
  watched_isolate_->AddDisposeObserver(this);
}

void GpuInfoFetcher::OnIsolateWillBeDisposed() {
  // Clearing the pointer as well keeps the destructor and a later WatchIsolate from using
  // per-isolate data that no longer exists.
  watched_isolate_->RemoveDisposeObserver(this);
  watched_isolate_ = nullptr;
  while (!pending_requests_.empty()) pending_requests_.pop_back();
}

}  // namespace api
