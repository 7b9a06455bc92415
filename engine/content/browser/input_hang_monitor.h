#pragma once

// Watches a renderer's answers to the input it is sent. Input left unanswered for the hang delay makes the
// renderer count as unresponsive (one notice); its next answer makes it responsive again (one notice). While
// other input is still unanswered after that answer, the watch starts over for it.
//
//   InputHangMonitor monitor(base::BindRepeating(&Widget::OnHangChanged, ...));
//   monitor.InputSent();       // the delay starts
//   monitor.InputAnswered();   // within the delay: nothing is told
//
// The notices come from a delayed task on the current thread's task runner, never once the monitor is gone.
// Main thread only.

#include "engine/base/functional/callback.h"
#include "engine/base/functional/cancelable_callback.h"
#include "engine/base/time.h"

namespace content {

class InputHangMonitor {
 public:
  // How long a renderer may leave input unanswered.
  static constexpr base::TimeDelta kDefaultHangDelay = base::TimeDelta::FromSeconds(30);
  // The delay of monitors made from now on; test controls shorten it.
  static void SetHangDelayForTesting(base::TimeDelta delay);
  static base::TimeDelta GetHangDelay();

  // `on_change` gets true when the renderer became unresponsive, false when it answers again.
  explicit InputHangMonitor(base::RepeatingCallback<void(bool)> on_change);
  InputHangMonitor(const InputHangMonitor&) = delete;
  InputHangMonitor& operator=(const InputHangMonitor&) = delete;
  ~InputHangMonitor();

  void InputSent();
  void InputAnswered();
  bool IsUnresponsive() const { return unresponsive_; }

 private:
  void StartWatch();
  void OnHangDelayPassed();

  const base::RepeatingCallback<void(bool)> on_change_;
  const base::TimeDelta hang_delay_;
  int unanswered_ = 0;
  bool unresponsive_ = false;
  base::CancelableOnceClosure watch_;
};

}  // namespace content
