/*
 * Exercises the application object's quit, exit and start-up sequences natively, with fake windows
 * and observers that write to one shared log. A quit asks the observers, then the windows, then
 * the observers again, and can be stopped at each of these points; an exit asks nobody. When the
 * shut-down is reached, the main loop's quit closure is posted, so tests run the loop to see its
 * effect. Exiting before a main loop exists ends the process, which is why that case runs in a
 * child of its own.
 */
#include "src/browser/app/browser_application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "product_version.h"
#include "src/browser/app/browser_application_observer.h"
#include "src/browser/window/open_window_list.h"
#include "tests/src/browser/recording_exit_code_slot.h"
#include "tests/src/browser/window/fake_platform_window.h"

namespace browser {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using OnClose = FakePlatformWindow::OnClose;

// Writes every notification it hears into a shared log, and prevents what it is told to.
class RecordingObserver : public BrowserApplicationObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>* log) : log_(log) {}

  void OnBeforeQuit(bool* prevent_default) override {
    // Logged before this observer sets the flag, so "(prevented)" always tells of an earlier
    // observer and never of this one.
    Record("before-quit", prevent_default);
    if (prevent_before_quit) *prevent_default = true;
  }
  void OnWillQuit(bool* prevent_default) override {
    Record("will-quit", prevent_default);
    if (prevent_will_quit) *prevent_default = true;
  }
  void OnAllWindowsClosed() override { log_->push_back("all-windows-closed"); }
  void OnQuit() override { log_->push_back("quit"); }
  void OnWillFinishLaunching() override { log_->push_back("will-finish-launching"); }
  void OnFinishedLaunching(base::Value::Dict launch_info) override {
    const std::string* value = launch_info.FindString("key");
    log_->push_back("finished-launching " + (value ? *value : std::string("-")));
    // Changes this observer's own copy. A later observer that logged this text would show that the
    // dictionary was shared.
    launch_info.Set("key", "changed by an observer");
  }
  void OnBeforeMainLoopRun() override { log_->push_back("before-main-loop-run"); }
  void OnBeforeCreateThreads() override { log_->push_back("before-create-threads"); }
  void OnAccessibilitySupportChanged() override { log_->push_back("accessibility-support-changed"); }

  bool prevent_before_quit = false;
  bool prevent_will_quit = false;

 private:
  // Notes a flag that an earlier observer has set: all share one.
  void Record(const char* name, const bool* prevent_default) {
    log_->push_back(std::string(name) + (*prevent_default ? " (prevented)" : ""));
  }

  // Not owned; several observers may share it, which gives one order across all of them.
  std::vector<std::string>* log_;
};

class BrowserApplicationTest : public ::testing::Test {
 protected:
  // The slot makes Exit() take the path of a running main loop; without it the test process itself
  // would end.
  BrowserApplicationTest() {
    application_.AddObserver(&observer_);
    application_.SetExitCodeSlot(&exit_code_slot_);
  }
  ~BrowserApplicationTest() override { application_.RemoveObserver(&observer_); }

  // A quit closure that counts its runs.
  base::OnceClosure CountingQuitClosure() {
    // The closure holds a bare pointer to the counter, a fixture member, which is still there
    // whenever a test runs the loop.
    return base::BindOnce([](int* runs) { ++*runs; }, base::Unretained(&quit_closure_runs_));
  }

  // The posted quit closure runs from the task queue, never inside the call that posts it.
  int RunQuitClosures() {
    // Returns the total so far, not the runs of this call alone.
    base::RunLoop().RunUntilIdle();
    return quit_closure_runs_;
  }

  base::SingleThreadTaskExecutor executor_;
  std::vector<std::string> log_;
  RecordingObserver observer_{&log_};
  RecordingExitCodeSlot exit_code_slot_;
  // Outlives the application object and the windows of a test.
  OpenWindowList window_list_;
  BrowserApplication application_{&window_list_};
  int quit_closure_runs_ = 0;
};

TEST_F(BrowserApplicationTest, GetAnswersTheLiveInstance) { EXPECT_EQ(BrowserApplication::Get(), &application_); }

// The closure hasn't run when Quit() returns; it needs a turn of the loop. Afterwards the total
// stays at 1, so the later Quit() and Exit() post nothing more.
TEST_F(BrowserApplicationTest, QuitWithoutWindowsShutsDownAndPostsTheQuitClosure) {
  application_.SetMainLoopQuitClosure(CountingQuitClosure());
  application_.Quit();
  EXPECT_THAT(log_, ElementsAre("before-quit", "will-quit", "quit"));
  EXPECT_TRUE(application_.IsShutdown());
  EXPECT_EQ(quit_closure_runs_, 0);
  EXPECT_EQ(RunQuitClosures(), 1);

  // Shut down for good: neither a new quit nor a new exit notifies anyone again.
  log_.clear();
  application_.Quit();
  application_.Exit(3);
  EXPECT_THAT(log_, IsEmpty());
  EXPECT_EQ(RunQuitClosures(), 1);
}

// The shut-down can come before the main loop exists. The state is remembered, and a closure that
// arrives later is posted then and isn't lost.
TEST_F(BrowserApplicationTest, QuitClosureArrivingAfterShutdownIsPostedAtOnce) {
  application_.Quit();
  ASSERT_TRUE(application_.IsShutdown());
  EXPECT_EQ(RunQuitClosures(), 0);

  application_.SetMainLoopQuitClosure(CountingQuitClosure());
  EXPECT_EQ(RunQuitClosures(), 1);
}

// One stage at which the quit is stopped, with the log of both observers and the number of times
// the window was asked to close.
struct VetoCase {
  const char* name;
  bool prevent_before_quit;
  bool prevent_will_quit;
  std::vector<std::string> expected_log;
  int close_requests;
};

// Adds the parameter to the ordinary fixture, so each stage runs through the same test body.
class BrowserApplicationVetoTest : public BrowserApplicationTest, public ::testing::WithParamInterface<VetoCase> {};

TEST_P(BrowserApplicationVetoTest, AVetoStopsTheQuitAndALaterQuitAsksAgain) {
  // Two observers: the one that prevents comes first; the second is still called and sees the flag set.
  application_.RemoveObserver(&observer_);
  RecordingObserver vetoing(&log_);
  vetoing.prevent_before_quit = GetParam().prevent_before_quit;
  vetoing.prevent_will_quit = GetParam().prevent_will_quit;
  application_.AddObserver(&vetoing);
  application_.AddObserver(&observer_);
  application_.SetMainLoopQuitClosure(CountingQuitClosure());
  auto window = std::make_unique<FakePlatformWindow>(&window_list_);

  application_.Quit();
  // For a before-quit veto the window is never asked (0 requests). A will-quit veto comes after
  // the windows have closed, so the window was asked once.
  EXPECT_EQ(log_, GetParam().expected_log);
  EXPECT_EQ(window->close_requests(), GetParam().close_requests);
  EXPECT_FALSE(application_.IsShutdown());
  EXPECT_EQ(RunQuitClosures(), 0);

  // Not quitting any more: the next quit starts from the before-quit step.
  vetoing.prevent_before_quit = false;
  vetoing.prevent_will_quit = false;
  log_.clear();
  // In the will-quit case the first window has closed already, so a new one gives the second quit
  // something to close in both cases.
  auto next_window = std::make_unique<FakePlatformWindow>(&window_list_);
  application_.Quit();
  // Each step shows twice because two observers are registered, and a step reaches both before the
  // next one starts.
  EXPECT_THAT(log_, ElementsAre("before-quit", "before-quit", "will-quit", "will-quit", "quit", "quit"));
  EXPECT_TRUE(application_.IsShutdown());
  EXPECT_EQ(RunQuitClosures(), 1);
  application_.RemoveObserver(&vetoing);
}

INSTANTIATE_TEST_SUITE_P(
    Vetoes, BrowserApplicationVetoTest,
    ::testing::Values(
        VetoCase{"BeforeQuit", true, false, {"before-quit", "before-quit (prevented)"}, 0},
        VetoCase{"WillQuit", false, true, {"before-quit", "before-quit", "will-quit", "will-quit (prevented)"}, 1}),
    [](const ::testing::TestParamInfo<VetoCase>& info) { return info.param.name; });

// The entry written from the window's hook falls between before-quit and will-quit, so observers
// hear will-quit only once the windows are closed.
TEST_F(BrowserApplicationTest, QuitClosesTheWindowsFirst) {
  auto first = std::make_unique<FakePlatformWindow>(&window_list_);
  auto second = std::make_unique<FakePlatformWindow>(&window_list_);
  second->set_before_close([&] { log_.push_back("closing a window"); });

  application_.Quit();
  EXPECT_THAT(log_, ElementsAre("before-quit", "closing a window", "will-quit", "quit"));
  EXPECT_EQ(first->close_requests(), 1);
  EXPECT_TRUE(application_.IsShutdown());
}

// With kDefer the window takes the request but doesn't close yet, and the quit stays open. The
// second Quit() in that state neither notifies the observers nor asks the window again.
TEST_F(BrowserApplicationTest, QuitWaitsForTheWindowsAndIgnoresASecondQuit) {
  auto window = std::make_unique<FakePlatformWindow>(&window_list_, OnClose::kDefer);
  application_.Quit();
  application_.Quit();
  EXPECT_THAT(log_, ElementsAre("before-quit"));
  EXPECT_EQ(window->close_requests(), 1);

  // The last window going is what carries the waiting quit on, with no further call to Quit().
  window->NotifyWindowClosed();
  EXPECT_THAT(log_, ElementsAre("before-quit", "will-quit", "quit"));
}

// The refusing window was opened first, and the other one still gets its request: a refusal
// doesn't cut the round short, but it does cancel the quit.
TEST_F(BrowserApplicationTest, AWindowRefusingToCloseCancelsTheQuit) {
  auto refusing = std::make_unique<FakePlatformWindow>(&window_list_, OnClose::kRefuse);
  auto closing = std::make_unique<FakePlatformWindow>(&window_list_);

  application_.Quit();
  EXPECT_EQ(closing->close_requests(), 1);
  EXPECT_THAT(window_list_.GetWindows(), ElementsAre(refusing.get()));
  EXPECT_FALSE(application_.IsShutdown());

  // No longer quitting: when the window goes later, the observers decide what happens.
  refusing.reset();
  // The log holds all-windows-closed where a running quit would have put will-quit, which shows
  // that the quit state was dropped at the refusal.
  EXPECT_THAT(log_, ElementsAre("before-quit", "all-windows-closed"));
  EXPECT_FALSE(application_.IsShutdown());
}

// The application doesn't quit by itself when its last window closes; whether to do so is left to
// the observers.
TEST_F(BrowserApplicationTest, LastWindowClosingWhileNotQuittingOnlyTellsTheObservers) {
  application_.SetMainLoopQuitClosure(CountingQuitClosure());
  auto window = std::make_unique<FakePlatformWindow>(&window_list_);
  window->NotifyWindowClosed();
  EXPECT_THAT(log_, ElementsAre("all-windows-closed"));
  EXPECT_FALSE(application_.IsShutdown());
  EXPECT_EQ(RunQuitClosures(), 0);
}

// Both vetoes are switched on and a window would refuse, yet the exit goes through. The windows
// are closed by the immediate route, so close_requests() stays at 0.
TEST_F(BrowserApplicationTest, ExitDestroysTheWindowsWithoutAskingAndSkipsTheVetoes) {
  observer_.prevent_before_quit = true;
  observer_.prevent_will_quit = true;
  application_.SetMainLoopQuitClosure(CountingQuitClosure());
  auto refusing = std::make_unique<FakePlatformWindow>(&window_list_, OnClose::kRefuse);
  auto other = std::make_unique<FakePlatformWindow>(&window_list_);

  application_.Exit(7);
  EXPECT_THAT(exit_code_slot_.codes(), ElementsAre(7));
  EXPECT_EQ(application_.GetExitCode(), 7);
  EXPECT_EQ(refusing->close_requests(), 0);
  EXPECT_EQ(refusing->immediate_closes(), 1);
  EXPECT_EQ(other->immediate_closes(), 1);
  EXPECT_THAT(log_, ElementsAre("quit"));
  EXPECT_TRUE(application_.IsShutdown());
  EXPECT_EQ(RunQuitClosures(), 1);
}

// With no window to wait for, the shut-down happens within Exit(), again without a will-quit that
// could be prevented.
TEST_F(BrowserApplicationTest, ExitWithoutWindowsShutsDownAtOnce) {
  observer_.prevent_will_quit = true;
  application_.Exit(0);
  EXPECT_THAT(exit_code_slot_.codes(), ElementsAre(0));
  EXPECT_THAT(log_, ElementsAre("quit"));
  EXPECT_TRUE(application_.IsShutdown());
}

// The before-quit entry comes from the Quit() call. Exit() then takes over: the waiting window is
// closed immediately, and will-quit is left out although a quit was under way.
TEST_F(BrowserApplicationTest, ExitDuringAQuitThatWaitsForItsWindowsEndsIt) {
  auto window = std::make_unique<FakePlatformWindow>(&window_list_, OnClose::kDefer);
  application_.Quit();
  application_.Exit(5);
  EXPECT_EQ(window->immediate_closes(), 1);
  EXPECT_THAT(log_, ElementsAre("before-quit", "quit"));
}

// The observer is destroyed without being removed first, and the notifications must pass over it.
// The fixture's observer was added in the constructor already, so adding it again would log each
// step twice if duplicates were kept.
TEST_F(BrowserApplicationTest, DestroyedObserversAreSkipped) {
  auto destroyed = std::make_unique<RecordingObserver>(&log_);
  application_.AddObserver(destroyed.get());
  application_.AddObserver(&observer_);  // a second time: still notified once
  destroyed.reset();
  application_.Quit();
  EXPECT_THAT(log_, ElementsAre("before-quit", "will-quit", "quit"));
}

TEST_F(BrowserApplicationTest, StartUpNotificationsMakeTheApplicationReady) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  // Two levels that don't exist yet; at the end the folder is expected to be there, parent
  // included.
  const base::FilePath user_data = temp_dir.GetPath().Append("not").Append("there");
  ASSERT_TRUE(base::PathService::Override(1001, user_data));
  RecordingObserver second(&log_);
  application_.AddObserver(&second);

  application_.NotifyBeforeCreateThreads();
  application_.NotifyWillFinishLaunching();
  // Being about to finish launching isn't enough: the application is ready only after
  // DidFinishLaunching().
  EXPECT_FALSE(application_.IsReady());
  base::Value::Dict launch_info;
  launch_info.Set("key", "value");
  application_.DidFinishLaunching(std::move(launch_info));
  EXPECT_TRUE(application_.IsReady());
  application_.NotifyBeforeMainLoopRun();
  application_.NotifyAccessibilitySupportChanged();

  // Each observer sees the launch information as it was given, whatever the one before did to its copy.
  EXPECT_THAT(log_, ElementsAre("before-create-threads", "before-create-threads", "will-finish-launching",
                                "will-finish-launching", "finished-launching value", "finished-launching value",
                                "before-main-loop-run", "before-main-loop-run", "accessibility-support-changed",
                                "accessibility-support-changed"));
  EXPECT_TRUE(base::DirectoryExists(user_data));
  // The path service is shared by the whole process, and the folder goes away with `temp_dir`.
  EXPECT_TRUE(base::PathService::RemoveOverrideForTesting(1001));
  application_.RemoveObserver(&second);
}

// The hidden window is the first in the list and is passed over. With only hidden windows the call
// does nothing.
TEST_F(BrowserApplicationTest, FocusFirstWindowFocusesTheEarliestVisibleWindow) {
  auto hidden = std::make_unique<FakePlatformWindow>(&window_list_, OnClose::kClose, /*visible=*/false);
  application_.FocusFirstWindow();
  EXPECT_FALSE(hidden->IsFocused());

  auto first_visible = std::make_unique<FakePlatformWindow>(&window_list_);
  auto second_visible = std::make_unique<FakePlatformWindow>(&window_list_);
  application_.FocusFirstWindow();
  EXPECT_FALSE(hidden->IsFocused());
  EXPECT_TRUE(first_visible->IsFocused());
  EXPECT_FALSE(second_visible->IsFocused());
}

// An empty name or version isn't stored as such; it brings the product's own values back.
TEST_F(BrowserApplicationTest, NameAndVersionFallBackToTheProductWhenEmpty) {
  EXPECT_EQ(application_.GetName(), product::kName);
  EXPECT_EQ(application_.GetVersion(), product::kVersion);
  application_.SetName("Notes");
  application_.SetVersion("2.1.0");
  EXPECT_EQ(application_.GetName(), "Notes");
  EXPECT_EQ(application_.GetVersion(), "2.1.0");
  application_.SetName("");
  application_.SetVersion("");
  EXPECT_EQ(application_.GetName(), product::kName);
  EXPECT_EQ(application_.GetVersion(), product::kVersion);
}

// Exiting before the main loop exists ends the process with the code at once: no observer hears of it and no
// window is closed (either would end the child with another code), and buffered output is not lost.
class ExitBeforeMainLoopTest : public ::testing::TestWithParam<bool> {};

// Runs once without a slot and once with a slot that refuses the code. The outcome must be the
// same, so a refused code is handled like a missing slot.
TEST_P(ExitBeforeMainLoopTest, EndsTheProcessWithTheCode) {
  const bool main_parts_refuse = GetParam();
  // The block runs in a child process whose status and stderr are checked. Its stderr is made
  // fully buffered, so the text sits in memory until something flushes it and would be missing if
  // Exit() left without doing so. Every wrong turn has its own status: 90 to 92 for the observers,
  // 93 and 94 for the window, and 95 if Exit() returns.
  EXPECT_EXIT(
      {
        class ExitingObserver : public BrowserApplicationObserver {
          void OnBeforeQuit(bool*) override { std::_Exit(90); }
          void OnWillQuit(bool*) override { std::_Exit(91); }
          void OnQuit() override { std::_Exit(92); }
        };
        class ExitingWindow : public FakePlatformWindow {
         public:
          using FakePlatformWindow::FakePlatformWindow;
          void Close() override { std::_Exit(93); }
          void CloseImmediately() override { std::_Exit(94); }
        };
        OpenWindowList window_list;
        BrowserApplication application(&window_list);
        RecordingExitCodeSlot refusing_slot(/*takes_codes=*/false);
        if (main_parts_refuse) application.SetExitCodeSlot(&refusing_slot);
        ExitingObserver observer;
        application.AddObserver(&observer);
        ExitingWindow window(&window_list);
        static char buffer[BUFSIZ];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof(buffer));
        std::fputs("written before the exit", stderr);
        application.Exit(42);
        std::_Exit(95);
      },
      ::testing::ExitedWithCode(42), "written before the exit");
}

INSTANTIATE_TEST_SUITE_P(MainParts, ExitBeforeMainLoopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // False leaves the slot out and true installs the refusing one.
                           return info.param ? "RefuseTheCode" : "Absent";
                         });

}  // namespace
}  // namespace browser
