/*
 * Exercises the list of open windows with fake windows and a recording observer. Windows enter the
 * list when constructed and leave it when they report being closed or are destroyed; the observer
 * hears of refused closes and of the list becoming empty. The tests cover order, single
 * notification, separate lists, and windows or observers that disappear while the list still has
 * to deal with them.
 */
#include "src/browser/window/open_window_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/browser/window/open_window_list_observer.h"
#include "tests/src/browser/window/fake_platform_window.h"

namespace browser {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using OnClose = FakePlatformWindow::OnClose;

class RecordingListObserver : public OpenWindowListObserver {
 public:
  // Registers itself for its whole lifetime, so the list must outlive it.
  explicit RecordingListObserver(OpenWindowList* list) : list_(list) { list_->AddObserver(this); }
  ~RecordingListObserver() override { list_->RemoveObserver(this); }

  void OnWindowCloseCancelled(PlatformWindow* window) override { cancelled.push_back(window); }
  void OnAllWindowsClosed() override { ++all_closed; }

  std::vector<PlatformWindow*> cancelled;
  int all_closed = 0;

 private:
  OpenWindowList* const list_;
};

class OpenWindowListTest : public ::testing::Test {
 protected:
  // Runs after the test body's locals are gone, so every window must have left the list by then,
  // closed or not.
  void TearDown() override { EXPECT_TRUE(list_.IsEmpty()); }

  // Declared first: the list outlives the windows of a test.
  OpenWindowList list_;
};

TEST_F(OpenWindowListTest, HoldsWindowsInConstructionOrderAndHandsOutCopies) {
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_THAT(list_.GetWindows(), IsEmpty());

  auto first = std::make_unique<FakePlatformWindow>(&list_);
  auto second = std::make_unique<FakePlatformWindow>(&list_);
  auto third = std::make_unique<FakePlatformWindow>(&list_);
  const OpenWindowList::WindowVector before = list_.GetWindows();
  EXPECT_THAT(before, ElementsAre(first.get(), second.get(), third.get()));
  EXPECT_FALSE(list_.IsEmpty());

  second.reset();
  EXPECT_THAT(list_.GetWindows(), ElementsAre(first.get(), third.get()));
  // The copy keeps its three entries, one of them now pointing to a destroyed window, so only its
  // size is read.
  EXPECT_EQ(before.size(), 3u);
}

TEST_F(OpenWindowListTest, ReportsAllWindowsClosedOnceWhenTheLastWindowLeaves) {
  RecordingListObserver observer(&list_);
  auto first = std::make_unique<FakePlatformWindow>(&list_);
  auto second = std::make_unique<FakePlatformWindow>(&list_);

  // Closing takes the window off the list without destroying the object, which is why IsClosed can
  // still be asked.
  first->NotifyWindowClosed();
  EXPECT_EQ(observer.all_closed, 0);
  EXPECT_TRUE(first->IsClosed());

  second->NotifyWindowClosed();
  EXPECT_EQ(observer.all_closed, 1);
  // A second closed notification, and the destructors' own, remove nothing and report nothing.
  second->NotifyWindowClosed();
  first.reset();
  second.reset();
  EXPECT_EQ(observer.all_closed, 1);
}

TEST_F(OpenWindowListTest, RemovingAWindowThatIsNotListedReportsNothing) {
  RecordingListObserver observer(&list_);
  auto window = std::make_unique<FakePlatformWindow>(&list_);
  window->NotifyWindowClosed();
  ASSERT_EQ(observer.all_closed, 1);

  // The list is already empty here, so reporting on emptiness alone would count a second time.
  list_.RemoveWindow(window.get());
  EXPECT_EQ(observer.all_closed, 1);
}

TEST_F(OpenWindowListTest, CloseAllWindowsAsksEveryWindowAndReportsRefusals) {
  RecordingListObserver observer(&list_);
  auto first = std::make_unique<FakePlatformWindow>(&list_);
  auto refusing = std::make_unique<FakePlatformWindow>(&list_, OnClose::kRefuse);
  auto last = std::make_unique<FakePlatformWindow>(&list_);

  list_.CloseAllWindows();
  EXPECT_EQ(first->close_requests(), 1);
  EXPECT_EQ(refusing->close_requests(), 1);
  EXPECT_EQ(last->close_requests(), 1);
  EXPECT_THAT(observer.cancelled, ElementsAre(refusing.get()));
  // The windows that agreed left during the walk, while the refusing one stays listed and holds
  // back the all-closed report.
  EXPECT_THAT(list_.GetWindows(), ElementsAre(refusing.get()));
  EXPECT_EQ(observer.all_closed, 0);

  refusing->set_on_close(OnClose::kClose);
  list_.CloseAllWindows();
  EXPECT_EQ(observer.all_closed, 1);
  // Still 1, because the first window left the list in the first round and was not asked again.
  EXPECT_EQ(first->close_requests(), 1);
}

// A window belongs to the list it was given: another list neither holds it nor reports its closing.
TEST_F(OpenWindowListTest, AWindowJoinsOnlyTheListItIsGiven) {
  OpenWindowList other_list;
  RecordingListObserver observer(&list_);
  RecordingListObserver other_observer(&other_list);
  auto window = std::make_unique<FakePlatformWindow>(&list_);
  // It refuses, so that it survives its list's walk and shows which observer hears of the refusal.
  auto other_window = std::make_unique<FakePlatformWindow>(&other_list, OnClose::kRefuse);
  EXPECT_THAT(list_.GetWindows(), ElementsAre(window.get()));
  EXPECT_THAT(other_list.GetWindows(), ElementsAre(other_window.get()));

  list_.CloseAllWindows();
  EXPECT_EQ(other_window->close_requests(), 0);
  EXPECT_EQ(observer.all_closed, 1);
  EXPECT_EQ(other_observer.all_closed, 0);
  other_list.CloseAllWindows();
  EXPECT_THAT(other_observer.cancelled, ElementsAre(other_window.get()));
  EXPECT_THAT(observer.cancelled, IsEmpty());
  // Destroying a window that refused to close still removes it, and as the last one it triggers
  // the report.
  other_window.reset();
  EXPECT_EQ(other_observer.all_closed, 1);
}

// Both walks, the asking one and the one that closes at once, see the same windows.
struct WalkCase {
  const char* name;
  // The list method under test, held as a member pointer so that one test body serves both walks.
  void (OpenWindowList::*walk)();
  // The fake's counter that this walk should raise: close_requests for asking, immediate_closes
  // for closing at once.
  int (FakePlatformWindow::*count)() const;
};

class OpenWindowListWalkTest : public OpenWindowListTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(OpenWindowListWalkTest, SkipsWindowsDestroyedOrClosedDuringTheWalk) {
  auto first = std::make_unique<FakePlatformWindow>(&list_);
  auto destroyed_by_first = std::make_unique<FakePlatformWindow>(&list_);
  auto closed_by_first = std::make_unique<FakePlatformWindow>(&list_);
  auto last = std::make_unique<FakePlatformWindow>(&list_);
  // Runs inside the first window's close, in the middle of the walk. One later window is destroyed
  // and another only closed, so the walk must notice both a dangling pointer and a live window
  // that is no longer listed.
  first->set_before_close([&] {
    destroyed_by_first.reset();
    closed_by_first->NotifyWindowClosed();
  });

  (list_.*GetParam().walk)();
  EXPECT_EQ(((*first).*GetParam().count)(), 1);
  EXPECT_EQ(destroyed_by_first, nullptr);
  // The closed window's object still exists, so its count can be read, and 0 shows that the walk
  // passed it over.
  EXPECT_EQ(((*closed_by_first).*GetParam().count)(), 0);
  EXPECT_EQ(((*last).*GetParam().count)(), 1);
  EXPECT_TRUE(list_.IsEmpty());
}

// The name function labels each instance, so a failure shows whether CloseAll or DestroyAll was
// running.
INSTANTIATE_TEST_SUITE_P(Walks, OpenWindowListWalkTest,
                         ::testing::Values(WalkCase{"CloseAll", &OpenWindowList::CloseAllWindows,
                                                    &FakePlatformWindow::close_requests},
                                           WalkCase{"DestroyAll", &OpenWindowList::DestroyAllWindows,
                                                    &FakePlatformWindow::immediate_closes}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

TEST_F(OpenWindowListTest, ObserversAreAddedOnceAndSkippedOnceDestroyed) {
  RecordingListObserver kept(&list_);
  list_.AddObserver(&kept);  // a second time
  // Unlike the recording observer, it does not remove itself from the list when destroyed.
  class Unregistered : public OpenWindowListObserver {
   public:
    void OnAllWindowsClosed() override { ADD_FAILURE() << "a destroyed observer was called"; }
  };
  auto unregistered = std::make_unique<Unregistered>();
  list_.AddObserver(unregistered.get());
  unregistered.reset();  // destroyed while still registered

  auto window = std::make_unique<FakePlatformWindow>(&list_);
  window.reset();
  // One report, although the observer was added twice; a duplicate entry would make it 2.
  EXPECT_EQ(kept.all_closed, 1);
}

}  // namespace
}  // namespace browser
