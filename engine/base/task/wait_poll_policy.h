#pragma once

// Whether a task loop that is about to block on its descriptors first looks at them without blocking for a
// while, and for how long. A blocked thread woken by another processor's write costs that wake-up (tens of
// microseconds in a virtual machine), more than a peer in a quick exchange takes to answer; a loop in such an
// exchange spends a short poll instead. A loop is in one while its last wait ended by work (a descriptor or a
// post, not a deadline) soon after it began; a loop that hears nothing, or only its timers, never polls.
//
// A poll that found nothing makes the next wait block at once, and each further miss doubles the number of
// waits that block at once (up to kMaxWaitsWithoutPolling), until a poll finds work again or a wait that did
// not poll ends by work within the poll bound (a poll would have found it). A peer that answers a little
// slower than the bound thus costs one poll in many waits, not one in every wait.
//
//   TimeDelta poll = policy.NextPoll();   // zero: block at once
//   ... poll for at most `poll`, then block ...
//   policy.DidWait({.ended_by_work = ..., .polled = ..., .found_while_polling = ..., .waited = ...});
//
// The loop's thread only.

#include "engine/base/time.h"

namespace base::internal {

class WaitPollPolicy {
 public:
  // How long a wait polls at most: long enough for most answers of a peer that is busy with the exchange,
  // short enough that a missed poll costs less than the wake-up it tries to save costs the peer
  // (docs/decisions.md has the measurements behind it).
  static constexpr TimeDelta kPollBound = TimeDelta::FromMicroseconds(100);
  // A wait that ended by work within this time keeps the loop in its exchange.
  static constexpr TimeDelta kConversationGap = TimeDelta::FromMilliseconds(1);
  static constexpr int kMaxWaitsWithoutPolling = 64;

  // What one wait did.
  struct Wait {
    bool ended_by_work = false;  // a ready descriptor or a post ended it, not its deadline
    bool polled = false;
    bool found_while_polling = false;
    TimeDelta waited;  // from its start to its end, the poll included
  };

  WaitPollPolicy() = default;
  // Other bounds, for tests.
  WaitPollPolicy(TimeDelta poll_bound, TimeDelta conversation_gap)
      : poll_bound_(poll_bound), conversation_gap_(conversation_gap) {}

  // How long the next wait may poll before it blocks; zero when it blocks at once.
  TimeDelta NextPoll() const;
  void DidWait(const Wait& wait);

 private:
  TimeDelta poll_bound_ = kPollBound;
  TimeDelta conversation_gap_ = kConversationGap;
  bool in_conversation_ = false;
  // Waits that block at once after the last missed poll, and how many are still to come.
  int waits_without_polling_ = 0;
  int waits_left_without_polling_ = 0;
};

}  // namespace base::internal
