/*
 * Keeps one process-wide caret blink time that can be read and replaced from different threads.
 */
#include "engine/win/caret.h"

#include <atomic>

#include "engine/win/caret_internal.h"

namespace win {
namespace {

std::atomic<UINT> g_caret_blink_time{internal::kDefaultCaretBlinkTime};

}  // namespace

// Relaxed order is enough because the value guards no other data.
UINT GetCaretBlinkTime() { return g_caret_blink_time.load(std::memory_order_relaxed); }

namespace internal {

void SetCaretBlinkTime(UINT blink_time) { g_caret_blink_time.store(blink_time, std::memory_order_relaxed); }

}  // namespace internal
}  // namespace win
