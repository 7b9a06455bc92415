/*
 * Passes the question to one installed function on each call and stores no answer; a null pointer
 * gives false.
 */
#include "src/runtime/application_shutdown.h"

#include "engine/base/task/main_thread.h"

namespace runtime {

namespace {

ApplicationShutDownQuery g_query = nullptr;

}  // namespace

void SetApplicationShutDownQuery(ApplicationShutDownQuery query) {
  DCHECK_ON_MAIN_THREAD();
  g_query = query;
}

bool HasApplicationShutDown() {
  DCHECK_ON_MAIN_THREAD();
  return g_query && g_query();
}

}  // namespace runtime
