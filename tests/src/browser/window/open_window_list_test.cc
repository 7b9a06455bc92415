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
  RecordingListObserver() { OpenWindowList::AddObserver(this); }
  ~RecordingListObserver() override { OpenWindowList::RemoveObserver(this); }

  void OnWindowCloseCancelled(PlatformWindow* window) override { cancelled.push_back(window); }
  void OnAllWindowsClosed() override { ++all_closed; }

  std::vector<PlatformWindow*> cancelled;
  int all_closed = 0;
};

class OpenWindowListTest : public ::testing::Test {
 protected:
  // The list is process-wide: every test leaves it as it found it.
  void SetUp() override { ASSERT_TRUE(OpenWindowList::IsEmpty()); }
  void TearDown() override { EXPECT_TRUE(OpenWindowList::IsEmpty()); }
};

TEST_F(OpenWindowListTest, HoldsWindowsInConstructionOrderAndHandsOutCopies) {
  EXPECT_TRUE(OpenWindowList::IsEmpty());
  EXPECT_THAT(OpenWindowList::GetWindows(), IsEmpty());

  auto first = std::make_unique<FakePlatformWindow>();
  auto second = std::make_unique<FakePlatformWindow>();
  auto third = std::make_unique<FakePlatformWindow>();
  const OpenWindowList::WindowVector before = OpenWindowList::GetWindows();
  EXPECT_THAT(before, ElementsAre(first.get(), second.get(), third.get()));
  EXPECT_FALSE(OpenWindowList::IsEmpty());

  second.reset();
  EXPECT_THAT(OpenWindowList::GetWindows(), ElementsAre(first.get(), third.get()));
  EXPECT_EQ(before.size(), 3u);
}

TEST_F(OpenWindowListTest, ReportsAllWindowsClosedOnceWhenTheLastWindowLeaves) {
  RecordingListObserver observer;
  auto first = std::make_unique<FakePlatformWindow>();
  auto second = std::make_unique<FakePlatformWindow>();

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
  RecordingListObserver observer;
  auto window = std::make_unique<FakePlatformWindow>();
  window->NotifyWindowClosed();
  ASSERT_EQ(observer.all_closed, 1);

  OpenWindowList::RemoveWindow(window.get());
  EXPECT_EQ(observer.all_closed, 1);
}

TEST_F(OpenWindowListTest, CloseAllWindowsAsksEveryWindowAndReportsRefusals) {
  RecordingListObserver observer;
  auto first = std::make_unique<FakePlatformWindow>();
  auto refusing = std::make_unique<FakePlatformWindow>(OnClose::kRefuse);
  auto last = std::make_unique<FakePlatformWindow>();

  OpenWindowList::CloseAllWindows();
  EXPECT_EQ(first->close_requests(), 1);
  EXPECT_EQ(refusing->close_requests(), 1);
  EXPECT_EQ(last->close_requests(), 1);
  EXPECT_THAT(observer.cancelled, ElementsAre(refusing.get()));
  EXPECT_THAT(OpenWindowList::GetWindows(), ElementsAre(refusing.get()));
  EXPECT_EQ(observer.all_closed, 0);

  refusing->set_on_close(OnClose::kClose);
  OpenWindowList::CloseAllWindows();
  EXPECT_EQ(observer.all_closed, 1);
  EXPECT_EQ(first->close_requests(), 1);
}

// Both walks, the asking one and the one that closes at once, see the same windows.
struct WalkCase {
  const char* name;
  void (*walk)();
  int (FakePlatformWindow::*count)() const;
};

class OpenWindowListWalkTest : public OpenWindowListTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(OpenWindowListWalkTest, SkipsWindowsDestroyedOrClosedDuringTheWalk) {
  auto first = std::make_unique<FakePlatformWindow>();
  auto destroyed_by_first = std::make_unique<FakePlatformWindow>();
  auto closed_by_first = std::make_unique<FakePlatformWindow>();
  auto last = std::make_unique<FakePlatformWindow>();
  first->set_before_close([&] {
    destroyed_by_first.reset();
    closed_by_first->NotifyWindowClosed();
  });

  GetParam().walk();
  EXPECT_EQ(((*first).*GetParam().count)(), 1);
  EXPECT_EQ(destroyed_by_first, nullptr);
  EXPECT_EQ(((*closed_by_first).*GetParam().count)(), 0);
  EXPECT_EQ(((*last).*GetParam().count)(), 1);
  EXPECT_TRUE(OpenWindowList::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Walks, OpenWindowListWalkTest,
                         ::testing::Values(WalkCase{"CloseAll", &OpenWindowList::CloseAllWindows,
                                                    &FakePlatformWindow::close_requests},
                                           WalkCase{"DestroyAll", &OpenWindowList::DestroyAllWindows,
                                                    &FakePlatformWindow::immediate_closes}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

TEST_F(OpenWindowListTest, ObserversAreAddedOnceAndSkippedOnceDestroyed) {
  RecordingListObserver kept;
  OpenWindowList::AddObserver(&kept);  // a second time
  class Unregistered : public OpenWindowListObserver {
   public:
    void OnAllWindowsClosed() override { ADD_FAILURE() << "a destroyed observer was called"; }
  };
  auto unregistered = std::make_unique<Unregistered>();
  OpenWindowList::AddObserver(unregistered.get());
  unregistered.reset();  // destroyed while still registered

  auto window = std::make_unique<FakePlatformWindow>();
  window.reset();
  EXPECT_EQ(kept.all_closed, 1);
}

}  // namespace
}  // namespace browser
