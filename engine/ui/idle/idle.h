#pragma once

// The user's presence: seconds since the last input, and the idle state for a threshold. With no input
// devices to watch here both are simulated: an active user at an unlocked screen until the test-build controls
// (IdleTestControls) say otherwise.

namespace ui {

enum IdleState { IDLE_STATE_ACTIVE = 0, IDLE_STATE_IDLE = 1, IDLE_STATE_LOCKED = 2, IDLE_STATE_UNKNOWN = 3 };

// Locked while the screen is locked; else idle when no input came for `idle_threshold` seconds or more.
IdleState CalculateIdleState(int idle_threshold);
// Whole seconds since the user's last input.
int CalculateIdleTime();

class IdleTestControls {
 public:
  IdleTestControls() = delete;

  static void SetIdleTime(int seconds);
  static void SetScreenLocked(bool locked);
};

}  // namespace ui
