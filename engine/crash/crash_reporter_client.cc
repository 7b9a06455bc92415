/*
 * Holds the registered client in one atomic pointer: the release store and acquire load let a
 * reading thread see the client fully constructed.
 */
#include "engine/crash/crash_reporter_client.h"

#include <atomic>

namespace crash {
namespace {

std::atomic<CrashReporterClient*> g_client{nullptr};

}  // namespace

void SetCrashReporterClient(CrashReporterClient* client) { g_client.store(client, std::memory_order_release); }

CrashReporterClient* GetCrashReporterClient() { return g_client.load(std::memory_order_acquire); }

}  // namespace crash
