/*
 * Holds one process-wide callback in an atomic.
 */
#include "engine/content/common/process_dump.h"

#include <atomic>

namespace content {
namespace {

constinit std::atomic<ProcessDumpWriter> g_writer{nullptr};

}  // namespace

void SetProcessDumpWriter(ProcessDumpWriter writer) { g_writer.store(writer); }

bool WriteProcessDump() {
  // A single load, so the check and the call use the same pointer.
  ProcessDumpWriter writer = g_writer.load();
  if (!writer) return false;
  writer();
  return true;
}

}  // namespace content
