#pragma once

// The main process's record of one process of the application: the main process itself or one live child
// process (a renderer, a utility process, ...). The app object keeps one per process and reads them when a
// script asks for the application's per-process metrics; every figure is read at the moment it is asked for.
//
//   auto record = std::make_unique<api::ProcessMetric>(
//       api::kBrowserProcessType, base::Process::Current(),
//       runtime::ProcessMetrics::CreateCurrentProcessMetrics(), "", "");
//   api::ProcessMemoryInfo memory = record->GetMemoryInfo();
//   bool sandboxed = api::ProcessMetric::IsSandboxed(record->GetProcessIntegrityLevel());
//
// The record holds a handle of its own on the process (a pid file descriptor, so that a reused process id is
// never mistaken for it); the caller keeps the handle it passed in.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/process/process.h"
#include "engine/content/common/process_types.h"
#include "src/runtime/process_metrics.h"

namespace api {

// The engine's process-type codes that the app object gives its records: the main process and renderers.
// Other child processes carry the code the engine reports for them.
inline constexpr int32_t kBrowserProcessType = content::PROCESS_TYPE_BROWSER;
inline constexpr int32_t kRendererProcessType = content::PROCESS_TYPE_RENDERER;

// In bytes.
struct ProcessMemoryInfo {
  // Resident now.
  uint64_t working_set_size = 0;
  // The most that was ever resident.
  uint64_t peak_working_set_size = 0;
  // Memory only this process uses: its anonymous pages, resident or swapped out.
  uint64_t private_bytes = 0;
};

// The numbering is fixed: scripts see it as text, and the sandboxed test compares the numbers.
enum class ProcessIntegrityLevel : int {
  kUndetermined = 0,
  kUntrusted = 1,
  kLow = 2,
  kMedium = 3,
  kHigh = 4,
};

struct ProcessMetric {
  ProcessMetric(int32_t type, const base::Process& process, std::unique_ptr<runtime::ProcessMetrics> metrics,
                const std::string& service_name, const std::string& name);
  ProcessMetric(const ProcessMetric&) = delete;
  ProcessMetric& operator=(const ProcessMetric&) = delete;
  ~ProcessMetric();

  // All zero when the counters cannot be read (the process is gone, say).
  ProcessMemoryInfo GetMemoryInfo() const;

  // Linux has no integrity labels; the level says how far the process is confined: kLow for a process that
  // runs under more system-call filters than this one (a sandboxed child) or in strict seccomp mode, kHigh
  // for one running as root, kMedium otherwise, and kUndetermined when its status cannot be read (it has
  // ended, say). Nothing is reported as kUntrusted.
  ProcessIntegrityLevel GetProcessIntegrityLevel() const;

  // kUntrusted and kLow.
  static bool IsSandboxed(ProcessIntegrityLevel level);

  // Declared in this order so that they go in the reverse one: the texts, the sampler, then the handle.
  int32_t type;
  base::Process process;
  std::unique_ptr<runtime::ProcessMetrics> metrics;
  std::string service_name;
  std::string name;
};

}  // namespace api
