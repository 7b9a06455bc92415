/*
 * Each finished wait updates a back-off count and an exchange flag, and the length of the next
 * poll follows from both.
 */
#include "engine/base/task/wait_poll_policy.h"

#include <algorithm>

namespace base::internal {

TimeDelta WaitPollPolicy::NextPoll() const {
  return in_conversation_ && waits_left_without_polling_ == 0 ? poll_bound_ : TimeDelta();
}

void WaitPollPolicy::DidWait(const Wait& wait) {
  if (wait.polled && !wait.found_while_polling) {
    // From 0 the count goes 1, 2, 4 and on up to 64; the lower bound lifts the first miss off
    // zero.
    waits_without_polling_ = std::clamp(waits_without_polling_ * 2, 1, kMaxWaitsWithoutPolling);
    waits_left_without_polling_ = waits_without_polling_;
  } else if (wait.polled) {
    waits_without_polling_ /= 2;
    waits_left_without_polling_ = std::min(waits_left_without_polling_, waits_without_polling_);
  } else if (in_conversation_ && waits_left_without_polling_ > 0) {
    --waits_left_without_polling_;
  }
  in_conversation_ = wait.ended_by_work && wait.waited <= conversation_gap_;
}

}  // namespace base::internal
