#include "src/runtime/application_shutdown.h"

namespace runtime {

namespace {

ApplicationShutDownQuery g_query = nullptr;

}  // namespace

void SetApplicationShutDownQuery(ApplicationShutDownQuery query) { g_query = query; }

bool HasApplicationShutDown() { return g_query && g_query(); }

}  // namespace runtime
