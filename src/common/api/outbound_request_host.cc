/*
 * Keeps the process's one request host in an unowned pointer, null until Install sets it; Get
 * returns it.
 */
#include "src/common/api/outbound_request_host.h"

#include "engine/base/task/main_thread.h"

namespace api {
namespace {

OutboundRequestHost* g_host = nullptr;

}  // namespace

// static
OutboundRequestHost* OutboundRequestHost::Get() {
  DCHECK_ON_MAIN_THREAD();
  return g_host;
}

// static
void OutboundRequestHost::Install(OutboundRequestHost* host) { g_host = host; }

}  // namespace api
