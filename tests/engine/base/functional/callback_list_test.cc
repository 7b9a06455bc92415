/*
 * Checks callback lists while entries come and go, above all during Notify. Add returns a
 * subscription whose destruction removes the entry, so the tests drop an entry by assigning an
 * empty subscription over it. The fixture's listeners write "listener:value" to a log, which shows
 * both who ran and in what order. The remaining tests cover adding during a notification and lists
 * that use up their entries.
 */
#include "engine/base/functional/callback_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"

namespace {

using ::testing::ElementsAre;

// Three listeners that log the value they see; each can be told to drop a subscription when called.
class ListFixture : public ::testing::Test {
 protected:
  // Binds the index as the leading argument, so one method serves all three listeners. The
  // subscriptions have to be stored, since dropping one would remove its entry at once.
  void Subscribe() {
    for (int i = 0; i < 3; ++i) {
      subscriptions_[i] = list_.Add(base::BindRepeating(&ListFixture::OnNotify, base::Unretained(this), i));
    }
  }

  void OnNotify(int listener, int value) {
    log_.push_back(std::to_string(listener) + ":" + std::to_string(value));
    auto drop = drop_when_called_.find(listener);
    // Assigning the empty subscription destroys the old one, so the entry is removed from the list
    // while Notify is still walking it.
    if (drop != drop_when_called_.end()) subscriptions_[drop->second] = base::CallbackListSubscription();
  }

  // Declared before the subscriptions, so those are destroyed first and remove their entries from
  // a list that still exists.
  base::RepeatingCallbackList<void(int)> list_;
  base::CallbackListSubscription subscriptions_[3];
  std::map<int, int> drop_when_called_;  // listener -> subscription it drops
  std::vector<std::string> log_;
};

TEST_F(ListFixture, EntryRemovedDuringItsOwnNotificationIsNotCalledAgain) {
  Subscribe();
  // Listener 1 drops itself, so its own entry vanishes while its callback is running. Listener 2
  // must still get its turn.
  drop_when_called_[1] = 1;
  list_.Notify(5);
  EXPECT_THAT(log_, ElementsAre("0:5", "1:5", "2:5"));
  list_.Notify(6);
  EXPECT_THAT(log_, ElementsAre("0:5", "1:5", "2:5", "0:6", "2:6"));
}

TEST_F(ListFixture, EntryRemovedByAnEarlierOneIsSkippedAndTheOthersStillRun) {
  Subscribe();
  // Listener 0 drops listener 1 before its turn has come, so 1 never sees the value 5, and the
  // walk must carry on to 2.
  drop_when_called_[0] = 1;
  list_.Notify(5);
  EXPECT_THAT(log_, ElementsAre("0:5", "2:5"));
  list_.Notify(6);
  EXPECT_THAT(log_, ElementsAre("0:5", "2:5", "0:6", "2:6"));
}

TEST_F(ListFixture, SubscriptionsRemoveOnDestructionAndSurviveTheList) {
  Subscribe();
  subscriptions_[0] = base::CallbackListSubscription();
  list_.Notify(1);
  EXPECT_THAT(log_, ElementsAre("1:1", "2:1"));
  // Two of the three entries remain. The list counts as empty only after the last one is dropped.
  EXPECT_FALSE(list_.empty());
  subscriptions_[1] = base::CallbackListSubscription();
  subscriptions_[2] = base::CallbackListSubscription();
  EXPECT_TRUE(list_.empty());

  auto short_lived = std::make_unique<base::RepeatingClosureList>();
  base::CallbackListSubscription outliving = short_lived->Add(base::DoNothing());
  // The list dies first here, so the subscription must not assume that its list still exists.
  short_lived.reset();
  outliving = base::CallbackListSubscription();  // removing from a dead list does nothing
}

TEST(CallbackListTest, EntryAddedDuringNotificationWaitsForTheNextOne) {
  base::RepeatingClosureList list;
  std::vector<std::string> log;
  base::CallbackListSubscription late;
  base::CallbackListSubscription adder = list.Add(base::BindRepeating(
      [](base::RepeatingClosureList* list, base::CallbackListSubscription* late, std::vector<std::string>* log) {
        log->push_back("adder");
        // An empty subscription tests as false, so the entry is added on the first call only.
        // Without this check each Notify would replace it with a new one.
        if (!*late)
          *late = list->Add(base::BindRepeating([](std::vector<std::string>* log) { log->push_back("late"); }, log));
      },
      &list, &late, &log));
  list.Notify();
  // The new entry is already in the list while this Notify runs, yet must not be called by it.
  // Otherwise a callback that adds entries could keep one notification going.
  EXPECT_THAT(log, ElementsAre("adder"));
  list.Notify();
  EXPECT_THAT(log, ElementsAre("adder", "adder", "late"));
}

TEST(OnceCallbackListTest, EachEntryRunsOnceAndItsSubscriptionStaysSafe) {
  base::OnceCallbackList<void(const std::string&)> list;
  std::vector<std::string> log;
  // Keeps only the pointer to the name, which is fine for the string literals passed here.
  auto record = [&log](const char* name) {
    return base::BindOnce([](std::vector<std::string>* log, const char* name,
                             const std::string& value) { log->push_back(std::string(name) + ":" + value); },
                          &log, name);
  };
  base::CallbackListSubscription a = list.Add(record("a"));
  base::CallbackListSubscription b = list.Add(record("b"));
  list.Notify("x");
  // Added after the first Notify, so it sees only "y". The entries for a and b were used up by "x"
  // and do not run again.
  base::CallbackListSubscription c = list.Add(record("c"));
  list.Notify("y");
  EXPECT_THAT(log, ElementsAre("a:x", "b:x", "c:y"));
  EXPECT_TRUE(list.empty());
  a = base::CallbackListSubscription();  // the entry already ran; dropping the subscription is still fine
  b = base::CallbackListSubscription();
}

}  // namespace
