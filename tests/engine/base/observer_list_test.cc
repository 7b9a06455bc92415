/*
 * Checks what a walk over an ObserverList does when its observers change the list under it:
 * removing, adding, clearing, destroying an observer or destroying the list itself. Recorders
 * write their names to a shared log and then run an action, so the log shows who was called and in
 * what order. GetEntryCountForTesting() shows when entries of removed observers are really
 * dropped. The death tests cover the two template switches, the check for an empty list and the
 * ban on nested walks.
 */
#include "engine/base/observer_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/logging.h"

namespace base {
namespace {

class Listener : public CheckedObserver {
 public:
  virtual void OnEvent() = 0;
};

// Records its calls in a shared log and runs an optional action during the call.
class Recorder : public Listener {
 public:
  Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

  // Logs before acting, so the call is on record even if the action destroys the list or starts
  // another walk.
  void OnEvent() override {
    log_->push_back(name_);
    if (action_) action_();
  }
  void set_action(std::function<void()> action) { action_ = std::move(action); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  std::function<void()> action_;
};

using List = ObserverList<Listener>;

// The range-for advances its iterator after each OnEvent(), so the iterator has to cope with
// whatever the observer did to the list.
void Notify(List& list) {
  for (Listener& listener : list) listener.OnEvent();
}

class ObserverListTest : public ::testing::Test {
 protected:
  // Destruction runs in reverse: the list goes first, then the recorders, then the log they point
  // to.
  std::vector<std::string> log_;
  Recorder a_{"a", &log_}, b_{"b", &log_}, c_{"c", &log_};
  List list_;
};

TEST_F(ObserverListTest, WalksInInsertionOrderAndIgnoresDuplicates) {
  list_.AddObserver(&b_);
  list_.AddObserver(&a_);
  list_.AddObserver(&c_);
  {
    // Present: nothing changes, and the log says so.
    static std::vector<std::string>* logged;
    std::vector<std::string> messages;
    logged = &messages;
    logging::LogMessageHandler previous = logging::GetLogMessageHandler();
    // The lambda captures nothing and reaches the messages through the static pointer, so it can
    // convert to a plain function pointer.
    logging::SetLogMessageHandler([](logging::LogSeverity, const char*, int, const std::string& message) {
      logged->push_back(message);
      return true;
    });
    list_.AddObserver(&b_);
    // Restored before `messages` leaves the scope; a later log message would otherwise be written
    // to a dead vector.
    logging::SetLogMessageHandler(previous);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Observers can only be added once!"), std::string::npos);
  }
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(list_.HasObserver(&a_));

  list_.RemoveObserver(&a_);
  list_.RemoveObserver(&a_);  // absent: nothing happens
  EXPECT_FALSE(list_.HasObserver(&a_));
  log_.clear();
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"b", "c"}));

  list_.Clear();
  EXPECT_TRUE(list_.empty());
}

TEST_F(ObserverListTest, ObserverRemovedDuringTheWalkIsNotCalledAgain) {
  list_.AddObserver(&a_);
  list_.AddObserver(&b_);
  list_.AddObserver(&c_);
  a_.set_action([this] { list_.RemoveObserver(&c_); });  // a later one
  b_.set_action([this] { list_.RemoveObserver(&b_); });  // itself
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));

  log_.clear();
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
  // Entries for b and c are gone, not just marked, once the walk is over.
  EXPECT_EQ(list_.GetEntryCountForTesting(), 1u);
}

TEST_F(ObserverListTest, RemovedAndReAddedDuringTheWalkWaitsForTheNextWalk) {
  list_.AddObserver(&a_);
  list_.AddObserver(&b_);
  // b loses its place and comes back behind the point where the running walk ends, and so does the
  // new c. The walk therefore calls a alone.
  a_.set_action([this] {
    list_.RemoveObserver(&b_);
    list_.AddObserver(&b_);
    list_.AddObserver(&c_);
  });
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a"}));

  // Without this, a would move b to the end again and the second walk would skip it.
  a_.set_action(nullptr);
  log_.clear();
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ObserverListTest, AnObserverThatKeepsAddingCannotMakeTheWalkEndless) {
  std::vector<std::unique_ptr<Recorder>> added;
  list_.AddObserver(&a_);
  a_.set_action([&] {
    added.push_back(std::make_unique<Recorder>("new", &log_));
    list_.AddObserver(added.back().get());
  });
  // The end of the walk is settled when it starts. If it followed the growing list, the "new"
  // recorder would be called as well.
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
  for (auto& recorder : added) list_.RemoveObserver(recorder.get());
}

TEST_F(ObserverListTest, DestroyedObserverIsSkipped) {
  auto doomed = std::make_unique<Recorder>("doomed", &log_);
  list_.AddObserver(&a_);
  list_.AddObserver(doomed.get());
  list_.AddObserver(&b_);
  doomed.reset();
  // a and b are still registered, whatever becomes of the entry of the dead observer.
  EXPECT_FALSE(list_.empty());
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list_.GetEntryCountForTesting(), 2u);  // the dead entry went with the walk

  // Destroyed by an earlier observer in the middle of a walk.
  auto victim = std::make_unique<Recorder>("victim", &log_);
  list_.AddObserver(victim.get());
  // The victim stands last, so it dies after the walk has started but before its turn.
  a_.set_action([&] { victim.reset(); });
  log_.clear();
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ObserverListTest, WalkEndsWhenTheListIsDestroyedDuringIt) {
  auto list = std::make_unique<List>();
  list->AddObserver(&a_);
  list->AddObserver(&b_);
  list->AddObserver(&c_);
  // After this action returns, the loop still advances and compares its iterator, which must then
  // report the end without reading the freed list. c is never called.
  b_.set_action([&] { list.reset(); });
  for (Listener& listener : *list) listener.OnEvent();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(list);
}

TEST_F(ObserverListTest, ListDestroyedInsideNestedWalksEndsThemAll) {
  auto list = std::make_unique<List>();
  list->AddObserver(&a_);
  list->AddObserver(&b_);
  int depth = 0;
  // The outer walk calls a at depth 1, which starts the inner walk; that one calls a at depth 2,
  // which destroys the list. Both walks then end before they reach b, so the log holds a twice.
  a_.set_action([&] {
    if (++depth == 1) {
      for (Listener& listener : *list) listener.OnEvent();  // the inner walk calls a again, which kills the list
    } else {
      list.reset();
    }
  });
  for (Listener& listener : *list) listener.OnEvent();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "a"}));
}

TEST_F(ObserverListTest, CompactsOnlyAfterTheOutermostWalk) {
  list_.AddObserver(&a_);
  list_.AddObserver(&b_);
  list_.AddObserver(&c_);
  size_t entries_after_inner_walk = 0;
  bool nested = false;
  a_.set_action([&] {
    // The inner walk calls a again; returning here keeps it from nesting without end.
    if (nested) return;
    nested = true;
    list_.RemoveObserver(&b_);
    Notify(list_);  // the inner walk skips b as well
    entries_after_inner_walk = list_.GetEntryCountForTesting();
  });
  Notify(list_);
  // In order: a from the outer walk, a and c from the inner one, then c from the outer walk as it
  // goes on.
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "a", "c", "c"}));
  EXPECT_EQ(entries_after_inner_walk, 3u);  // the outer walk still indexes the removed entry
  EXPECT_EQ(list_.GetEntryCountForTesting(), 2u);
}

TEST_F(ObserverListTest, ClearDuringTheWalkStopsIt) {
  list_.AddObserver(&a_);
  list_.AddObserver(&b_);
  a_.set_action([this] { list_.Clear(); });
  Notify(list_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(list_.GetEntryCountForTesting(), 0u);
}

TEST(ObserverListDeathTest, CheckEmptyListDiesWithARegisteredObserver) {
  std::vector<std::string> log;
  Recorder recorder("r", &log);
  using CheckingList = ObserverList<Listener, /*check_empty=*/true>;
  // The list dies at the end of the block with the recorder still in it, which sets off the check.
  EXPECT_DEATH(
      {
        CheckingList list;
        list.AddObserver(&recorder);
      },
      "still registered");

  // Removed or destroyed observers do not count.
  CheckingList list;
  list.AddObserver(&recorder);
  list.RemoveObserver(&recorder);
  {
    // Destroyed at the end of this block while still in the list, so the list's own destructor
    // later finds no live observer.
    Recorder short_lived("s", &log);
    list.AddObserver(&short_lived);
  }
}

TEST(ObserverListDeathTest, NestedWalkWithoutReentrancyIsACheck) {
  std::vector<std::string> log;
  Recorder recorder("r", &log);
  using NonReentrantList = ObserverList<Listener, false, /*allow_reentrancy=*/false>;
  NonReentrantList list;
  list.AddObserver(&recorder);
  // Starting the second walk is enough to fail, so the loop body does nothing.
  recorder.set_action([&] {
    for (Listener& listener : list) (void)listener;
  });
  EXPECT_DEATH(
      {
        for (Listener& listener : list) listener.OnEvent();
      },
      "nested walks");
}

}  // namespace
}  // namespace base
