#include "engine/base/task/wait_poll_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace base::internal {
namespace {

constexpr TimeDelta kBound = TimeDelta::FromMicroseconds(100);
constexpr TimeDelta kGap = TimeDelta::FromMilliseconds(1);

// What the loop's peer does during one wait: answers within the poll bound ('a'), answers after it but within
// the exchange's gap ('l'), answers only after a long silence ('g'), or says nothing until the wait's deadline
// ('q'). The wait that the policy's decision and the peer's behaviour make together.
WaitPollPolicy::Wait WaitFor(char peer, bool polls) {
  WaitPollPolicy::Wait wait;
  wait.polled = polls;
  wait.ended_by_work = peer != 'q';
  wait.found_while_polling = polls && peer == 'a';
  switch (peer) {
    case 'a':
      wait.waited = kBound / 2;
      break;
    case 'l':
      wait.waited = kBound * 5;
      break;
    case 'g':
      wait.waited = kGap * 5;
      break;
    default:
      wait.waited = TimeDelta::FromSeconds(1);
  }
  return wait;
}

// Drives the policy through `peer`, one wait per letter, and writes for each wait whether it polled ('p') or
// blocked at once ('.').
std::string Decisions(const std::string& peer) {
  WaitPollPolicy policy(kBound, kGap);
  std::string decisions;
  for (char behaviour : peer) {
    const TimeDelta poll = policy.NextPoll();
    EXPECT_TRUE(poll.is_zero() || poll == kBound);
    decisions += poll.is_positive() ? 'p' : '.';
    policy.DidWait(WaitFor(behaviour, poll.is_positive()));
  }
  return decisions;
}

TEST(WaitPollPolicyTest, PollsOnlyWhileAnExchangeGoesOnAndBacksOffFromPollsInVain) {
  const struct {
    const char* what;
    std::string peer;
    std::string decisions;
  } cases[] = {
      {"an idle loop, woken by its deadlines only, never polls", "qqqqqq", "......"},
      {"work after long silences never starts polling", "gggggg", "......"},
      {"a quick exchange polls from the wait after the first answer on", "aaaaaa", ".ppppp"},
      {"a deadline ends the exchange; the miss it was still counts", "aaqaaa", ".pp..p"},
      {"a long silence ends the exchange", "agaaa", ".p..p"},
      {"late answers: after each miss twice as many waits block at once", "alllllllllll", ".p.p..p....p"},
      {"a hit halves the back-off instead of forgetting it", "allllllllllalllllll", ".p.p..p....pp....p."},
      {"waits outside the exchange do not use up the back-off", "allqqqqllll", ".p.p......p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decisions(c.peer), c.decisions) << c.peer;
  }
}

TEST(WaitPollPolicyTest, APeerThatNeverAnswersInTimeCostsOnePollInEveryFewDozenWaits) {
  std::string peer = "a";
  peer += std::string(1000, 'l');
  const std::string decisions = Decisions(peer);
  // The gaps between polls grow to the cap and stay there.
  const size_t last = decisions.rfind('p');
  const size_t before_last = decisions.rfind('p', last - 1);
  EXPECT_EQ(last - before_last - 1, static_cast<size_t>(WaitPollPolicy::kMaxWaitsWithoutPolling));
  size_t polls = 0;
  for (char decision : decisions) polls += decision == 'p';
  EXPECT_LT(polls, 30u);
}

}  // namespace
}  // namespace base::internal
