/*
 * Maps a child process's termination status to a fixed text through a table indexed by the status,
 * and converts that text to a script string.
 */
#include "src/binding/process_exit_status_converter.h"

#include <array>

#include "engine/base/logging.h"

namespace binding {

namespace {

constexpr char kCleanExit[] = "clean-exit";
constexpr char kAbnormalExit[] = "abnormal-exit";
// Shared by three statuses: a plain kill, an eviction for memory and a kill at shutdown.
constexpr char kKilled[] = "killed";
constexpr char kCrashed[] = "crashed";
constexpr char kStillRunning[] = "still-running";
constexpr char kLaunchFailed[] = "launch-failed";
constexpr char kOom[] = "oom";
constexpr char kIntegrityFailure[] = "integrity-failure";

// Indexed by the status.
constexpr std::array<const char*, base::TERMINATION_STATUS_MAX_ENUM + 1> kStatusTexts = {
    kCleanExit,         // NORMAL_TERMINATION
    kAbnormalExit,      // ABNORMAL_TERMINATION
    kKilled,            // PROCESS_WAS_KILLED
    kCrashed,           // PROCESS_CRASHED
    kStillRunning,      // STILL_RUNNING
    kOom,               // PROCESS_WAS_KILLED_BY_OOM
    kOom,               // OOM
    kLaunchFailed,      // LAUNCH_FAILED
    kIntegrityFailure,  // INTEGRITY_FAILURE
    kKilled,            // EVICTED_FOR_MEMORY
    kKilled,            // SHUTDOWN_KILLED
};

}  // namespace

std::string_view ProcessExitStatusText(ProcessExitStatus status) {
  // Both bounds are inclusive because the table has TERMINATION_STATUS_MAX_ENUM + 1 slots. The
  // check must come before the indexing, which has no bounds check of its own.
  CHECK(status >= 0 && status <= base::TERMINATION_STATUS_MAX_ENUM) << "unknown termination status " << status;
  // The view points at a constant array with static storage, so it stays valid after the return.
  return kStatusTexts[status];
}

v8::Local<v8::Value> Converter<ProcessExitStatus>::ToScript(v8::Isolate* isolate, ProcessExitStatus status) {
  return Converter<std::string_view>::ToScript(isolate, ProcessExitStatusText(status));
}

}  // namespace binding
