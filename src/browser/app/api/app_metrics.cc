// The app object's view of its processes and of the GPU: one metrics dictionary per process record, and the
// GPU data manager's feature states.

#include <algorithm>
#include <limits>

#include "engine/content/browser/gpu_data_manager.h"
#include "engine/content/common/process_types.h"
#include "src/binding/dictionary.h"
#include "src/browser/app/api/app.h"
#include "src/browser/browser_client.h"
#include "src/runtime/system_info.h"

namespace api {

namespace {

// Keys of one process's dictionary, in the order they are set.
constexpr char kCpuKey[] = "cpu";
constexpr char kPidKey[] = "pid";
constexpr char kTypeKey[] = "type";
constexpr char kCreationTimeKey[] = "creationTime";
constexpr char kServiceNameKey[] = "serviceName";
constexpr char kNameKey[] = "name";
constexpr char kMemoryKey[] = "memory";
constexpr char kIntegrityLevelKey[] = "integrityLevel";
constexpr char kSandboxedKey[] = "sandboxed";
// The CPU dictionary.
constexpr char kCumulativeCpuUsageKey[] = "cumulativeCPUUsage";
constexpr char kPercentCpuUsageKey[] = "percentCPUUsage";
constexpr char kIdleWakeupsKey[] = "idleWakeupsPerSecond";
// The memory dictionary, in KiB.
constexpr char kWorkingSetSizeKey[] = "workingSetSize";
constexpr char kPeakWorkingSetSizeKey[] = "peakWorkingSetSize";
constexpr char kPrivateBytesKey[] = "privateBytes";

// The switch has no default case, so a compiler can warn when a level is added to the enum. An
// undetermined level leaves the switch and shares the final "unknown" with values outside the
// enum.
const char* IntegrityLevelText(ProcessIntegrityLevel level) {
  switch (level) {
    case ProcessIntegrityLevel::kUntrusted:
      return "untrusted";
    case ProcessIntegrityLevel::kLow:
      return "low";
    case ProcessIntegrityLevel::kMedium:
      return "medium";
    case ProcessIntegrityLevel::kHigh:
      return "high";
    case ProcessIntegrityLevel::kUndetermined:
      break;
  }
  return "unknown";
}

// The two extreme times stand for no real date, so they become positive and negative infinity
// instead of a huge count of milliseconds.
double MillisecondsSinceEpoch(base::Time time) {
  if (time.is_max()) return std::numeric_limits<double>::infinity();
  if (time.is_min()) return -std::numeric_limits<double>::infinity();
  return time.InMillisecondsFSinceUnixEpoch();
}

// Shifting by 10 divides by 1024 and drops the remainder before the cast, so the result is a whole
// number: 1536 bytes give 1 and 1023 bytes give 0.
double Kibibytes(uint64_t bytes) { return static_cast<double>(bytes >> 10); }

}  // namespace

// Built as script objects directly: scripts see the keys in the order they are set.
v8::Local<v8::Value> App::GetAppMetrics(v8::Isolate* isolate) {
  // Each process creates several handles, which this scope frees on return. Only the array passed
  // to Escape outlives it, and that array keeps the dictionaries inside it alive.
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(process_metrics_.size()));
  // The count is a divisor below, so it is held at 1 or more in case the system reports none.
  const int processors = std::max(1, runtime::NumberOfProcessors());
  uint32_t index = 0;
  for (const auto& [id, record] : process_metrics_) {
    binding::Dictionary cpu = binding::Dictionary::CreateEmpty(isolate);
    // The sampler reads zero when /proc has no figure for the process: the time is then left out.
    base::TimeDelta cumulative = record->metrics->GetCumulativeCPUUsage();
    // The usage stays 0 when there is no cumulative time, and the sampler is then not asked for a
    // percentage at all. The percentUsage key is therefore present in every record, unlike the
    // cumulative one.
    double usage = 0;
    if (!cumulative.is_zero()) {
      cpu.Set(kCumulativeCpuUsageKey, cumulative.InSecondsF());
      usage = record->metrics->GetPlatformIndependentCPUUsage();
    }
    // Dividing by the processor count turns the sampler's figure into a share of the whole
    // machine: a reading of 200 with 8 processors is reported as 25.
    cpu.Set(kPercentCpuUsageKey, usage / processors);
    // No wakeups are measured here; the key is set to a constant 0 so that the dictionary keeps
    // its shape.
    cpu.Set(kIdleWakeupsKey, 0);

    binding::Dictionary metrics = binding::Dictionary::CreateEmpty(isolate);
    metrics.Set(kCpuKey, cpu.GetHandle());
    metrics.Set(kPidKey, static_cast<int32_t>(record->process.Pid()));
    metrics.Set(kTypeKey, std::string(content::GetProcessTypeNameInEnglish(record->type)));
    metrics.Set(kCreationTimeKey, MillisecondsSinceEpoch(record->metrics->GetCreationTime()));
    // An empty service name or name leaves its key out, so scripts find undefined there and not an
    // empty string.
    if (!record->service_name.empty()) metrics.Set(kServiceNameKey, record->service_name);
    if (!record->name.empty()) metrics.Set(kNameKey, record->name);
    ProcessMemoryInfo memory_info = record->GetMemoryInfo();
    binding::Dictionary memory = binding::Dictionary::CreateEmpty(isolate);
    memory.Set(kWorkingSetSizeKey, Kibibytes(memory_info.working_set_size));
    memory.Set(kPeakWorkingSetSizeKey, Kibibytes(memory_info.peak_working_set_size));
    memory.Set(kPrivateBytesKey, Kibibytes(memory_info.private_bytes));
    metrics.Set(kMemoryKey, memory.GetHandle());
    // The level is read once and used for both keys below, so the level text and the sandboxed
    // flag describe the same reading.
    ProcessIntegrityLevel level = record->GetProcessIntegrityLevel();
    metrics.Set(kIntegrityLevelKey, std::string(IntegrityLevelText(level)));
    metrics.Set(kSandboxedKey, ProcessMetric::IsSandboxed(level));
    // Check ends the process if the element cannot be set. The index runs along with the map, so
    // the array that was sized from the map is filled without holes.
    result->Set(context, index++, metrics.GetHandle()).Check();
  }
  return handle_scope.Escape(result);
}

base::Value App::GetGpuFeatureStatus() {
  return base::Value(content::GpuDataManager::GetInstance()->GetFeatureStatus());
}

// Without a browser client the getter gives an empty string, and the setter below drops the new
// value without an error.
std::string App::GetUserAgentFallback() {
  browser::BrowserClient* client = browser::BrowserClient::Get();
  return client ? client->GetUserAgent() : std::string();
}

void App::SetUserAgentFallback(const std::string& user_agent) {
  if (browser::BrowserClient* client = browser::BrowserClient::Get()) client->SetUserAgent(user_agent);
}

}  // namespace api
