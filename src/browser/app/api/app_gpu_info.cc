// The app object's GPU information: the basic record at once, the complete one once the engine has it, through
// the process's GPU information fetcher; refused while GPU access is not allowed.

#include <string>

#include "engine/content/browser/gpu_data_manager.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/app/api/app.h"
#include "src/browser/system/api/gpu_info_fetcher.h"

namespace api {

namespace {

constexpr char kCompleteInfo[] = "complete";
constexpr char kBasicInfo[] = "basic";
constexpr char kInvalidKindError[] = "Invalid info type: must be basic or complete";
constexpr char kNoGpuAccessPrefix[] = "GPU access not allowed. Reason: ";

}  // namespace

v8::Local<v8::Promise> App::GetGpuInfo(v8::Isolate* isolate, const std::string& kind) {
  binding::Promise<base::Value> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (kind != kCompleteInfo && kind != kBasicInfo) {
    promise.RejectWithErrorMessage(kInvalidKindError);
    return handle;
  }
  std::string reason;
  if (!content::GpuDataManager::GetInstance()->GpuAccessAllowed(&reason)) {
    promise.RejectWithErrorMessage(kNoGpuAccessPrefix + reason);
    return handle;
  }
  GpuInfoFetcher* fetcher = GpuInfoFetcher::GetInstance();
  if (kind == kCompleteInfo) {
    fetcher->GetCompleteInfo(std::move(promise));
  } else {
    fetcher->GetBasicInfo(std::move(promise));
  }
  return handle;
}

}  // namespace api
