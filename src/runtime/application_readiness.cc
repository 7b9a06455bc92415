/*
 * Holds one function pointer and asks it afresh on each readiness check, so no answer is cached
 * here.
 */
#include "src/runtime/application_readiness.h"

#include "engine/base/task/main_thread.h"

namespace runtime {

namespace {

ApplicationReadyQuery g_query = nullptr;

}  // namespace

void SetApplicationReadyQuery(ApplicationReadyQuery query) {
  DCHECK_ON_MAIN_THREAD();
  g_query = query;
}

bool HasApplicationObject() {
  DCHECK_ON_MAIN_THREAD();
  return g_query != nullptr;
}

bool IsApplicationReady() {
  DCHECK_ON_MAIN_THREAD();
  // Null is tested first, so without a query nothing is called.
  return g_query && g_query();
}

}  // namespace runtime
