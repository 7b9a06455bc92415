/*
 * Answers idle queries from two process-wide values that the test controls set; a locked screen
 * wins over any idle time, and reaching the threshold exactly counts as idle.
 */
#include "engine/ui/idle/idle.h"

namespace ui {

namespace {

int g_idle_seconds = 0;
bool g_screen_locked = false;

}  // namespace

IdleState CalculateIdleState(int idle_threshold) {
  if (g_screen_locked) return IDLE_STATE_LOCKED;
  return g_idle_seconds >= idle_threshold ? IDLE_STATE_IDLE : IDLE_STATE_ACTIVE;
}

int CalculateIdleTime() { return g_idle_seconds; }

// static
void IdleTestControls::SetIdleTime(int seconds) { g_idle_seconds = seconds; }

// static
void IdleTestControls::SetScreenLocked(bool locked) { g_screen_locked = locked; }

}  // namespace ui
