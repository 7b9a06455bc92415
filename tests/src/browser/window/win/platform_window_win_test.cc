/*
 * Drives PlatformWindowWin with window messages and simulated user gestures, then compares the
 * observer log, the getters, the system menu and the taskbar record with what is expected. One
 * Recorder is attached to each window from Make, so notifications of several windows land in one
 * log in the order they happen. Tests empty that log between steps, and the recorder's prevent
 * flags feed an answer back into the window. Window bounds are in DIPs while message rectangles
 * are in physical pixels, so tests that change the display scale expect converted numbers.
 */
#include "src/browser/window/win/platform_window_win.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/content/browser/browser_accessibility_state.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_test_controls.h"
#include "engine/ui/views/widget/widget.h"
#include "engine/win/taskbar.h"
#include "engine/win/window.h"
#include "engine/win/window_test_controls.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/app/browser_application_observer.h"
#include "src/browser/window/open_window_list.h"
#include "src/browser/window/open_window_list_observer.h"

namespace browser {
namespace {

using browser::PlatformWindow;
using Controls = win::WindowTestControls;

// The enum value is the index into the table, so the names must stay in the order of the
// ui::ResizeEdge values. A new edge needs its name at the matching position.
std::string EdgeName(ui::ResizeEdge edge) {
  static const char* const kNames[] = {"bottom", "bottom-left", "bottom-right", "left",
                                       "right",  "top",         "top-left",     "top-right"};
  return kNames[static_cast<int>(edge)];
}

// Every notification as a line; prevents what it is told to.
class Recorder : public browser::PlatformWindowObserver {
 public:
  // The answer is written on each call, false included, so the flag's value at the moment of the
  // notification decides.
  void OnWillClose(bool* prevent) override {
    log.push_back("will-close");
    *prevent = prevent_will_close;
  }
  void OnCloseButtonClicked(bool* prevent) override {
    log.push_back("close-button");
    *prevent = prevent_close_button;
  }
  void OnClosed() override { log.push_back("closed"); }
  void OnEndSession() override { log.push_back("end-session"); }
  void OnBlur() override { log.push_back("blur"); }
  void OnFocus() override { log.push_back("focus"); }
  void OnShow() override { log.push_back("show"); }
  void OnHide() override { log.push_back("hide"); }
  void OnMaximize() override { log.push_back("maximize"); }
  void OnUnmaximize() override { log.push_back("unmaximize"); }
  void OnMinimize() override { log.push_back("minimize"); }
  void OnRestore() override { log.push_back("restore"); }
  // The rectangle goes into the log as text, which lets a test check the converted bounds and the
  // edge in one string comparison, such as "will-resize 0,0 200x100 left".
  void OnWillResize(const gfx::Rect& bounds, ui::ResizeEdge edge, bool* prevent) override {
    log.push_back("will-resize " + bounds.ToString() + " " + EdgeName(edge));
    *prevent = prevent_resize;
  }
  void OnResized() override { log.push_back("resized"); }
  void OnWillMove(const gfx::Rect& bounds, bool* prevent) override {
    log.push_back("will-move " + bounds.ToString());
    *prevent = prevent_move;
  }
  void OnMoved() override { log.push_back("moved"); }
  void OnEnterFullScreen() override { log.push_back("enter-full-screen"); }
  void OnSystemContextMenu(int x, int y, bool* prevent) override {
    log.push_back("context-menu " + std::to_string(x) + "," + std::to_string(y));
    *prevent = prevent_context_menu;
  }
  // Raw messages go into a list of their own; otherwise each log comparison would have to name the
  // messages behind a notification as well.
  void OnWindowMessage(uint32_t message, uintptr_t, intptr_t) override { messages.push_back(message); }
  void OnAppCommand(const std::string& name) override { log.push_back("app-command " + name); }

  // Only the notifications named, in order.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  // Take empties this list and leaves messages alone, so a test that checks raw messages clears
  // them itself.
  std::vector<std::string> log;
  std::vector<uint32_t> messages;
  // These answers hold for all windows the recorder observes and stay in force until a test
  // changes them.
  bool prevent_will_close = false;
  bool prevent_close_button = false;
  bool prevent_resize = false;
  bool prevent_move = false;
  bool prevent_context_menu = false;
};

class AccessibilityObserver : public browser::BrowserApplicationObserver {
 public:
  void OnAccessibilitySupportChanged() override { ++changes; }
  int changes = 0;
};

class CancelObserver : public browser::OpenWindowListObserver {
 public:
  void OnWindowCloseCancelled(PlatformWindow*) override { ++cancelled; }
  int cancelled = 0;
};

class PlatformWindowWinTest : public testing::Test {
 protected:
  // The accessibility state is a process-wide singleton. Switching it off here keeps a test that
  // turned it on from influencing the next one.
  void SetUp() override {
    display::Screen::SetScreenInstance(&screen_);
    content::BrowserAccessibilityState::GetInstance()->DisableAccessibility();
  }
  // The recorder is detached first, so destroying the windows adds nothing to its log. The windows
  // then go before the screen they may ask for display data.
  void TearDown() override {
    for (auto& window : windows_) window->RemoveObserver(&recorder_);
    windows_.clear();
    display::Screen::SetScreenInstance(nullptr);
  }

  // The window starts hidden unless the test shows it. Since the recorder is added after
  // construction, nothing the constructor reports is logged. The returned pointer is owned by
  // windows_ and stays valid until TearDown. The default origin of 100,100 makes client and screen
  // coordinates differ, which the context-menu test relies on.
  PlatformWindowWin* Make(PlatformWindow::ConstructionOptions options = {}, gfx::Rect bounds = {100, 100, 400, 300}) {
    windows_.push_back(std::make_unique<PlatformWindowWin>(&window_list_, options, nullptr, bounds));
    windows_.back()->AddObserver(&recorder_);
    return windows_.back().get();
  }

  // The handle needs the runner, and the windows need the list and the recorder, so each is
  // declared after what it uses and destroyed before it.
  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  display::Screen screen_;
  browser::OpenWindowList window_list_;
  Recorder recorder_;
  std::vector<std::unique_ptr<PlatformWindowWin>> windows_;
};

TEST_F(PlatformWindowWinTest, ShowStateChangesAreNotifiedOnce) {
  PlatformWindowWin* window = Make();
  window->Show();
  // Each step starts from the state the previous one left, so the rows cannot be reordered.
  // Repeating a size message for the current state reports nothing. Restoring a window that was
  // minimized while maximized reports two changes, first "restore" and then "maximize".
  struct Step {
    const char* name;
    // A plain function pointer holds both the Controls functions and the lambdas, which therefore
    // must not capture anything.
    void (*action)(win::HWND);
    std::vector<std::string> expected;
  } const kSteps[] = {
      {"minimize", Controls::ClickMinimize, {"minimize"}},
      {"restore", Controls::ClickRestore, {"restore"}},
      {"maximize", Controls::ClickMaximize, {"maximize"}},
      {"maximized again", [](win::HWND w) { win::SendMessage(w, win::WM_SIZE, win::SIZE_MAXIMIZED, 0); }, {}},
      {"minimize the maximized window", Controls::ClickMinimize, {"minimize"}},
      {"it comes back maximized", Controls::ClickRestore, {"restore", "maximize"}},
      {"unmaximize", Controls::ClickRestore, {"unmaximize"}},
      {"a restored size in the normal state", [](win::HWND w) { win::SendMessage(w, win::WM_SIZE, 0, 0); }, {}},
      {"other windows' size types", [](win::HWND w) { win::SendMessage(w, win::WM_SIZE, win::SIZE_MAXSHOW, 0); }, {}},
  };
  // Show has already logged its own notifications; they are dropped so that the first step starts
  // with an empty log.
  recorder_.Take();
  for (const Step& step : kSteps) {
    step.action(window->GetNativeHandle());
    EXPECT_EQ(recorder_.Take(), step.expected) << step.name;
  }
}

TEST_F(PlatformWindowWinTest, ShowingAndHidingAreNotifiedOncePerChange) {
  PlatformWindowWin* window = Make();
  EXPECT_EQ(PlatformWindow::FromWidget(window->widget()), window) << "the widget leads back to its window";
  // A widget that was not made by a PlatformWindow has no window to lead back to, so the lookup
  // has to answer null.
  views::Widget other;
  EXPECT_EQ(PlatformWindow::FromWidget(&other), nullptr);
  window->Show();
  window->Show();
  window->Hide();
  window->Hide();
  // Four calls give three lines: the first Show brings the focus and the visibility change, the
  // first Hide the other change, and the repeated calls add none. The focus is reported before the
  // window counts as shown.
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"focus", "show", "hide"}));
}

TEST_F(PlatformWindowWinTest, AFullScreenWindowComesBackFromMinimizedFullScreen) {
  PlatformWindowWin* window = Make();
  window->Show();
  window->SetFullScreen(true);
  Controls::ClickMinimize(window->GetNativeHandle());
  // Drops what showing, entering full screen and minimizing reported, so the log below holds the
  // effect of the restore alone. That is "enter-full-screen" and not "restore", because the window
  // returns to full screen and not to its normal state.
  recorder_.Take();
  Controls::ClickRestore(window->GetNativeHandle());
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"enter-full-screen"});
  EXPECT_EQ(window->last_show_state(), PlatformWindowWin::kFullscreen);
}

TEST_F(PlatformWindowWinTest, EveryEdgeCodeOfADragBecomesItsResizeEdge) {
  // At scale 2 the dragged pixel rectangle of 400 x 200 is reported as 200 x 100 DIPs.
  display::ScreenTestControls(&screen_).UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2);
  PlatformWindowWin* window = Make({}, gfx::Rect(0, 0, 300, 200));
  window->Show();
  // The last two codes name no edge; 0 lies below the known range and 9 above it. Both fall back
  // to the bottom-right corner.
  const std::pair<win::WPARAM, const char*> kEdges[] = {
      {win::WMSZ_LEFT, "left"},
      {win::WMSZ_RIGHT, "right"},
      {win::WMSZ_TOP, "top"},
      {win::WMSZ_TOPLEFT, "top-left"},
      {win::WMSZ_TOPRIGHT, "top-right"},
      {win::WMSZ_BOTTOM, "bottom"},
      {win::WMSZ_BOTTOMLEFT, "bottom-left"},
      {win::WMSZ_BOTTOMRIGHT, "bottom-right"},
      {0, "bottom-right"},
      {9, "bottom-right"},
  };
  // Refusing the resize keeps the window at its first size, so each round starts alike. The end of
  // the drag is still reported as "resized".
  recorder_.prevent_resize = true;
  for (const auto& [code, name] : kEdges) {
    recorder_.Take();
    Controls::DragEdge(window->GetNativeHandle(), code, {0, 0, 400, 200});
    EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{std::string("will-resize 0,0 200x100 ") + name, "resized"}))
        << "edge code " << code;
  }
}

TEST_F(PlatformWindowWinTest, APreventedResizeKeepsTheRectangleAndDropsPendingBounds) {
  display::ScreenTestControls(&screen_).UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2);
  PlatformWindowWin* window = Make({}, gfx::Rect(0, 0, 300, 200));
  window->Show();
  const win::HWND handle = window->GetNativeHandle();
  // The drag loop is played message by message here, because the test has to act between its start
  // and its end.
  win::SendMessage(handle, win::WM_ENTERSIZEMOVE, 0, 0);
  // 600 x 400 pixels at scale 2 are the present 300 x 200 DIPs. This first proposal changes no
  // size but lets the window know that the running loop is a resize.
  win::RECT proposed{0, 0, 600, 400};
  win::SendMessage(handle, win::WM_SIZING, win::WMSZ_RIGHT, reinterpret_cast<win::LPARAM>(&proposed));
  window->SetBounds(gfx::Rect(5, 5, 50, 50), false);
  EXPECT_EQ(window->GetBounds(), gfx::Rect(0, 0, 300, 200)) << "bounds set during the drag wait for its end";
  recorder_.prevent_resize = true;
  // The handler answers through this same rectangle: a refusal overwrites the proposed 400 x 200
  // with the current 600 x 400 pixels. The refusal also discards the bounds of 5,5 50x50 that were
  // waiting, which shows once the loop ends.
  proposed = {0, 0, 400, 200};
  win::SendMessage(handle, win::WM_SIZING, win::WMSZ_RIGHT, reinterpret_cast<win::LPARAM>(&proposed));
  EXPECT_EQ(proposed, (win::RECT{0, 0, 600, 400})) << "the current rectangle, in pixels";
  win::SendMessage(handle, win::WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(window->GetBounds(), gfx::Rect(0, 0, 300, 200)) << "the prevented drag dropped the pending bounds";

  // With the refusal lifted, the same proposal goes through and 400 x 200 pixels become 200 x 100
  // DIPs. DragEdge plays the whole loop, including its end.
  recorder_.prevent_resize = false;
  Controls::DragEdge(handle, win::WMSZ_RIGHT, {0, 0, 400, 200});
  EXPECT_EQ(window->GetBounds(), gfx::Rect(0, 0, 200, 100));
  EXPECT_EQ(recorder_.log.back(), "resized") << "a loop that only resized does not report a move";
}

TEST_F(PlatformWindowWinTest, MovesPendingBoundsAndTheMovableFlag) {
  PlatformWindowWin* window = Make({}, gfx::Rect(0, 0, 300, 200));
  window->Show();
  win::SendMessage(window->GetNativeHandle(), win::WM_ENTERSIZEMOVE, 0, 0);
  // Right and bottom are edges, not sizes: 10 + 300 and 10 + 200. The display has scale 1 here, so
  // pixels and DIPs are equal.
  win::RECT proposed{10, 10, 310, 210};
  // The moving message marks the loop as a move, which is why its end reports "moved" and not
  // "resized".
  win::SendMessage(window->GetNativeHandle(), win::WM_MOVING, 0, reinterpret_cast<win::LPARAM>(&proposed));
  window->SetBounds(gfx::Rect(50, 60, 300, 200), false);
  EXPECT_EQ(window->GetBounds(), gfx::Rect(0, 0, 300, 200)) << "held until the loop ends";
  recorder_.Take();
  // Ending the loop applies the bounds that were held back, so the window lands at 50,60 and not
  // at the dragged 10,10.
  win::SendMessage(window->GetNativeHandle(), win::WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"moved"});
  EXPECT_EQ(window->GetBounds(), gfx::Rect(50, 60, 300, 200));

  window->SetFlagB(false);
  // Observers still hear of the proposed rectangle and of the end of the loop; the bounds alone
  // stay as they were.
  Controls::DragMove(window->GetNativeHandle(), {500, 500, 800, 700});
  EXPECT_EQ(window->GetBounds(), gfx::Rect(50, 60, 300, 200)) << "a window that is not movable is held";
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"will-move 500,500 300x200", "moved"}));
}

TEST_F(PlatformWindowWinTest, ContextMenusAtNegativePointsAndRightClicksOfFramelessWindows) {
  PlatformWindowWin* framed = Make();
  PlatformWindow::ConstructionOptions frameless_options;
  frameless_options.has_frame = false;
  PlatformWindowWin* frameless = Make(frameless_options);
  // The two coordinates are packed as 16-bit halves and must be read back as signed numbers. Taken
  // as unsigned, -5 would come out as 65531. -32768 is the lowest value a half can hold.
  win::SendMessage(framed->GetNativeHandle(), win::WM_CONTEXTMENU, 0, win::MAKELPARAM(-5, -32768));
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"context-menu -5,-32768"});

  // The click point is in client coordinates. With the window at 100,100 the system's message
  // carries the screen point 103,104.
  Controls::RightClick(framed->GetNativeHandle(), {3, 4});
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"context-menu 103,104"})
      << "a framed window's right click reaches the menu only as the system's context-menu message";
  Controls::RightClick(frameless->GetNativeHandle(), {-1, 2});
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"context-menu -1,2", "context-menu 99,102"}))
      << "a frameless window's right click first, in client coordinates; then the system's message";
  recorder_.prevent_context_menu = true;
  // The refusal of the first notification ends the click, so the system's own message with 99,102
  // does not follow.
  Controls::RightClick(frameless->GetNativeHandle(), {-1, 2});
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"context-menu -1,2"}) << "prevented: the system shows none";
}

TEST_F(PlatformWindowWinTest, TransparentWindowsAreNotMaximizedByTheSystem) {
  PlatformWindow::ConstructionOptions options;
  options.transparent = true;
  PlatformWindowWin* window = Make(options);
  window->Show();
  recorder_.Take();
  Controls::DoubleClickCaption(window->GetNativeHandle());
  // The system uses the low four bits of the command for itself, so the handler has to mask them
  // off before comparing. Setting one of them here proves that it does.
  win::SendMessage(window->GetNativeHandle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE | 2, 0);
  EXPECT_FALSE(window->IsMaximized()) << "the low bits of the command do not matter";
  EXPECT_TRUE(recorder_.Take().empty());

  // This message announces that the menu is about to open. The test sends it before reading the
  // items, because their state is brought up to date at that moment.
  win::SendMessage(window->GetNativeHandle(), win::WM_INITMENU, 0, 0);
  const win::HMENU menu = win::GetSystemMenu(window->GetNativeHandle(), 0);
  EXPECT_EQ(win::GetMenuState(menu, win::SC_MAXIMIZE, 0), static_cast<int>(win::MF_GRAYED | win::MF_DISABLED));
  EXPECT_EQ(win::GetMenuState(menu, win::SC_RESTORE, 0), static_cast<int>(win::MF_GRAYED | win::MF_DISABLED));
  EXPECT_EQ(win::GetMenuState(menu, win::SC_CLOSE, 0), 0);

  // The window's own call is still allowed where the system's command is not. It fills the work
  // area, 1080 - 40 = 1040 high, and is reported as usual.
  window->Maximize();
  EXPECT_EQ(window->GetBounds(), gfx::Rect(0, 0, 1920, 1040)) << "the work area";
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"maximize"});
}

TEST_F(PlatformWindowWinTest, EveryMessageIsReportedFirstAndThePlacementGuardAnswersTheRest) {
  PlatformWindowWin* window = Make();
  window->Show();
  Controls::ClickMaximize(window->GetNativeHandle());
  // Showing and maximizing sent messages of their own; they are cleared so that the comparison
  // below sees the size-limit question alone.
  recorder_.messages.clear();
  // The maximized size message saved the normal placement; the next size-limit question writes it back.
  win::MINMAXINFO info;
  win::SendMessage(window->GetNativeHandle(), win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
  win::WINDOWPLACEMENT placement;
  // GetWindowPlacement requires the caller to fill in the structure's length before the call.
  placement.length = sizeof(placement);
  ASSERT_TRUE(win::GetWindowPlacement(window->GetNativeHandle(), &placement));
  // The normal rectangle is the one from before maximizing: 100 + 400 = 500 and 100 + 300 = 400.
  EXPECT_EQ(placement.rcNormalPosition, (win::RECT{100, 100, 500, 400}));
  EXPECT_EQ(recorder_.messages, std::vector<uint32_t>{win::WM_GETMINMAXINFO});

  // Restoring writes the placement from a normal state: the messages of that move reach the observers, and
  // only WM_NCCALCSIZE goes on to the toolkit.
  Controls::ClickRestore(window->GetNativeHandle());
  recorder_.messages.clear();
  recorder_.Take();
  Controls::ClickMinimize(window->GetNativeHandle());
  Controls::ClickRestore(window->GetNativeHandle());
  win::SendMessage(window->GetNativeHandle(), win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
  // Each of the two clicks gives a WM_SYSCOMMAND and a WM_SIZE. The test sends one size-limit
  // question after them, yet two are expected together with a WM_NCCALCSIZE, because writing the
  // placement makes the window receive further messages while it is still answering.
  EXPECT_EQ(recorder_.messages,
            (std::vector<uint32_t>{win::WM_SYSCOMMAND, win::WM_SIZE, win::WM_SYSCOMMAND, win::WM_SIZE,
                                   win::WM_GETMINMAXINFO, win::WM_GETMINMAXINFO, win::WM_NCCALCSIZE}))
      << "the guard's messages are reported too";
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"minimize", "restore"})) << "the guarded WM_SIZE is not seen";
}

TEST_F(PlatformWindowWinTest, AScreenReaderAskingForTheClientObjectSwitchesAccessibilityOnOnce) {
  browser::BrowserApplication application(&window_list_);
  AccessibilityObserver observer;
  // The observer is declared after the application and so destroyed before it; it has to be
  // removed again at the end of the test.
  application.AddObserver(&observer);
  PlatformWindowWin* window = Make();
  const win::HWND handle = window->GetNativeHandle();

  Controls::RequestAccessibleObject(handle, win::OBJID_CLIENT);
  EXPECT_EQ(observer.changes, 0) << "no screen reader yet";
  // A name from further down the list shows that the search goes past the first entry.
  Controls::SetModuleLoaded(kScreenReaderModuleNames[4], true);
  Controls::RequestAccessibleObject(handle, -5);
  EXPECT_EQ(observer.changes, 0) << "another object id does nothing";
  Controls::RequestAccessibleObject(handle, win::OBJID_CLIENT);
  // The second request finds accessibility already on, so the count stays at one.
  Controls::RequestAccessibleObject(handle, win::OBJID_CLIENT);
  EXPECT_EQ(observer.changes, 1);
  EXPECT_TRUE(content::BrowserAccessibilityState::GetInstance()->IsAccessibleBrowser());
  // With the module gone again, the mutex is the one sign of a screen reader left for the second
  // half.
  Controls::SetModuleLoaded(kScreenReaderModuleNames[4], false);

  // Switching off directly through the singleton is not counted as a change; the total of 2 below
  // comes from the two times it was switched on.
  content::BrowserAccessibilityState::GetInstance()->DisableAccessibility();
  PlatformWindowWin* second = Make();
  Controls::SetNamedMutexExists(kScreenReaderMutexName, true);
  Controls::RequestAccessibleObject(second->GetNativeHandle(), win::OBJID_CLIENT);
  EXPECT_EQ(observer.changes, 2) << "the mutex is found too";
  // The simulated mutex is set through a static call and is not tied to the fixture, so the test
  // takes it back itself.
  Controls::SetNamedMutexExists(kScreenReaderMutexName, false);
  application.RemoveObserver(&observer);
}

TEST_F(PlatformWindowWinTest, EndOfSessionAppCommandsAndThumbnailButtons) {
  PlatformWindowWin* window = Make();
  // The system sends the message with false when the shutdown was called off, and then observers
  // must hear nothing.
  Controls::EndSession(false);
  EXPECT_TRUE(recorder_.Take().empty());
  Controls::EndSession(true);
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"end-session"});

  // 1 and 53 are the ends of the named range, and 0 and 54 lie just outside it. Commands without a
  // name are still reported, as "unknown".
  const std::pair<int, const char*> kCommands[] = {{1, "browser-backward"},  {2, "browser-forward"},
                                                   {14, "media-play-pause"}, {53, "delete"},
                                                   {0, "unknown"},           {54, "unknown"}};
  for (const auto& [command, name] : kCommands) {
    Controls::AppCommand(window->GetNativeHandle(), command);
    EXPECT_EQ(recorder_.Take(), std::vector<std::string>{std::string("app-command ") + name}) << command;
  }

  int clicks = 0;
  ASSERT_TRUE(window->taskbar_host().SetThumbarButtons(window->GetNativeHandle(),
                                                       {{{7, nullptr, "play", 0}, [&] { ++clicks; }}}));
  Controls::ClickThumbnailButton(window->GetNativeHandle(), 7);
  // No button has the id 8, so this click is ignored and the counter stays at 1.
  Controls::ClickThumbnailButton(window->GetNativeHandle(), 8);
  EXPECT_EQ(clicks, 1);
  // A new taskbar knows nothing of earlier buttons. The window has to add them again by itself, as
  // the test does not set them a second time.
  Controls::RecreateTaskbar();
  EXPECT_EQ(win::GetTaskbarRecord(window->GetNativeHandle())->thumbnail_buttons.size(), 1u)
      << "added again after the taskbar came back";

  // The region is given as origin and size but stored as edges: 1 + 30 = 31 and 2 + 40 = 42.
  ASSERT_TRUE(window->taskbar_host().SetThumbnailRegion(window->GetNativeHandle(), gfx::Rect(1, 2, 30, 40)));
  EXPECT_EQ(win::GetTaskbarRecord(window->GetNativeHandle())->thumbnail_clip, (win::RECT{1, 2, 31, 42}));
  ASSERT_TRUE(window->taskbar_host().SetThumbnailRegion(window->GetNativeHandle(), gfx::Rect()));
  EXPECT_FALSE(win::GetTaskbarRecord(window->GetNativeHandle())->thumbnail_clip) << "empty: the whole window";
  ASSERT_TRUE(window->taskbar_host().SetThumbnailText(window->GetNativeHandle(), "preview"));
  EXPECT_EQ(win::GetTaskbarRecord(window->GetNativeHandle())->thumbnail_tooltip, "preview");
}

// The buttons the script layer hands over: ids in order, flag words as the system's bits, clicks until they
// are dropped (the buttons themselves stay).
TEST_F(PlatformWindowWinTest, ThumbarButtonsFromTheScriptLayer) {
  PlatformWindowWin* window = Make();
  int clicks = 0;
  std::vector<browser::ThumbarButton> buttons(2);
  buttons[0].tooltip = "play";
  // BindRepeating takes no capturing lambda, so the counter is passed as a bound pointer. It
  // points to a local of this test, and the handler must not run after the test body has returned.
  buttons[0].click = base::BindRepeating([](int* clicks) { ++*clicks; }, &clicks);
  // The words map to single bits, listed in the same order in the expected value: 1, 4, 8, 16 and
  // 2, together 31. The unknown word in the middle is skipped and neither fails the call nor stops
  // the words after it.
  buttons[1].flags = {"disabled", "nobackground", "hidden", "not-a-flag", "noninteractive", "dismissonclick"};
  ASSERT_TRUE(window->SetThumbarButtons(std::move(buttons)));
  // This is a copy of the record, so the clicks below cannot change what is compared.
  const std::vector<win::ThumbnailButton> records = win::GetTaskbarRecord(window->GetNativeHandle())->thumbnail_buttons;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (win::ThumbnailButton{0, nullptr, "play", 0}));
  EXPECT_EQ(records[1], (win::ThumbnailButton{1, nullptr, "", 1 | 4 | 8 | 16 | 2}));

  Controls::ClickThumbnailButton(window->GetNativeHandle(), 0);
  // The second button was given no click callback, so pressing it leaves the counter alone.
  Controls::ClickThumbnailButton(window->GetNativeHandle(), 1);
  EXPECT_EQ(clicks, 1);
  // Dropping the handlers cuts the link to the script side only. Both buttons remain on the
  // taskbar, and a click on the first no longer counts.
  window->DropThumbarClickHandlers();
  Controls::ClickThumbnailButton(window->GetNativeHandle(), 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(win::GetTaskbarRecord(window->GetNativeHandle())->thumbnail_buttons.size(), 2u);
}

// Showing without the focus, text A's words and the stored icons.
TEST_F(PlatformWindowWinTest, ShowInactiveAnchorsAndIcons) {
  PlatformWindowWin* window = Make();
  window->ShowSecondForm();
  EXPECT_TRUE(window->IsVisible());
  EXPECT_FALSE(window->IsFocused());
  // Show reports "focus" and then "show"; this form reports the visibility change alone.
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"show"});

  EXPECT_EQ(window->text_a(), "none");
  EXPECT_TRUE(window->ApplyTextA("bottom"));
  // The words are compared with their case. A refused word returns false and leaves the stored one
  // in place.
  EXPECT_FALSE(window->ApplyTextA("Bottom"));
  EXPECT_EQ(window->text_a(), "bottom");
  window->RunActionA();
  EXPECT_EQ(window->text_a(), "none");

  // Made-up handle values are enough, since the test compares them and does not draw with them.
  auto* small_icon = reinterpret_cast<win::HICON>(0x10);
  auto* large_icon = reinterpret_cast<win::HICON>(0x20);
  window->SetIcons(small_icon, large_icon);
  EXPECT_EQ(window->small_icon(), small_icon);
  EXPECT_EQ(window->large_icon(), large_icon);
}

// Plays three close attempts on one window, each getting one stage further. Observers are asked
// first through "will-close", then through "close-button", and the window closes when both let it
// pass. A refusal at the first stage ends the attempt and tells the window list that the close was
// cancelled; a refusal at the second does not.
TEST_F(PlatformWindowWinTest, CloseNegotiation) {
  CancelObserver cancel_observer;
  window_list_.AddObserver(&cancel_observer);
  PlatformWindowWin* window = Make();
  recorder_.prevent_will_close = true;
  Controls::ClickCloseButton(window->GetNativeHandle());
  EXPECT_EQ(recorder_.Take(), std::vector<std::string>{"will-close"});
  EXPECT_EQ(cancel_observer.cancelled, 1);

  recorder_.prevent_will_close = false;
  recorder_.prevent_close_button = true;
  Controls::ClickCloseButton(window->GetNativeHandle());
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"will-close", "close-button"}));
  EXPECT_EQ(cancel_observer.cancelled, 1) << "taking the close over is no refusal";
  EXPECT_FALSE(window->IsClosed());

  recorder_.prevent_close_button = false;
  Controls::ClickCloseButton(window->GetNativeHandle());
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"will-close", "close-button", "closed"}));
  EXPECT_TRUE(window->IsClosed());
  // A repeated call on a closed window must stay silent, or observers would run their cleanup
  // twice.
  window->NotifyWindowClosed();
  EXPECT_TRUE(recorder_.Take().empty()) << "closed once";
  // The list belongs to the fixture and outlives this local observer, so the observer has to leave
  // it here.
  window_list_.RemoveObserver(&cancel_observer);
}

}  // namespace
}  // namespace browser

namespace browser {
namespace {

// Claims its rectangle as caption area, which the system lets the user drag. Outside it answers 0,
// meaning that it has no say about the point.
class Region : public browser::DraggableRegionProvider {
 public:
  explicit Region(gfx::Rect rect) : rect_(rect) {}
  int NonClientHitTest(const gfx::Point& point) override { return rect_.Contains(point) ? win::HTCAPTION : 0; }

 private:
  gfx::Rect rect_;
};

// Answers with a public field that a test may flip. The window is not told of the flip, so it goes
// unnoticed until the window asks its sources again.
class Page : public browser::BackgroundThrottlingSource {
 public:
  bool GetBackgroundThrottling() const override { return throttling; }
  bool throttling = true;
};

TEST_F(PlatformWindowWinTest, HitTestThrottlingAndConstraints) {
  PlatformWindow::ConstructionOptions frameless;
  frameless.has_frame = false;
  PlatformWindowWin* window = Make(frameless, gfx::Rect(0, 0, 300, 200));
  Region caption(gfx::Rect(0, 0, 300, 30));
  window->AddDraggableRegionProvider(&caption);
  window->AddDraggableRegionProvider(&caption);
  // This point lies both in the resize border and in the caption region, and the border wins.
  // Otherwise the window could not be resized from its top corners.
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(2, 2)), win::HTTOPLEFT) << "a frameless resizable window's border";
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(100, 10)), win::HTCAPTION);
  // The region is 30 high, so a point at y 100 is outside it, and it is also far from any border.
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(100, 100)), 0);
  window->SetResizable(false);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(2, 2)), win::HTCAPTION) << "no border: only the regions count";
  window->SetFullScreen(true);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(100, 10)), 0) << "a full-screen window is never dragged";
  // Full screen is left before the region is removed; otherwise full screen alone would explain
  // the 0 below.
  window->SetFullScreen(false);
  window->RemoveDraggableRegionProvider(&caption);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(100, 10)), 0) << "added twice, kept once, removed entirely";

  Page eager;
  Page lazy;
  views::Compositor* compositor = window->widget()->GetCompositor();
  ASSERT_NE(compositor, nullptr);
  window->AddBackgroundThrottlingSource(&lazy);
  // Both sources allow throttling at this point, so it is on. One source that declines is enough
  // to switch it off for the whole window, and removing that source switches it on again.
  window->AddBackgroundThrottlingSource(&eager);
  EXPECT_TRUE(compositor->background_throttling());
  eager.throttling = false;
  // The changed answer takes effect through this call: the source is already present and is not
  // added twice, but all answers are read again.
  window->AddBackgroundThrottlingSource(&eager);
  EXPECT_FALSE(compositor->background_throttling()) << "adding a present source still recomputes";
  window->RemoveBackgroundThrottlingSource(&eager);
  EXPECT_TRUE(compositor->background_throttling());
  // The sources are locals, while the window lives until TearDown, so they are taken off before
  // the test ends.
  window->RemoveBackgroundThrottlingSource(&lazy);

  PlatformWindow::ConstructionOptions transparent_options;
  transparent_options.transparent = true;
  PlatformWindowWin* transparent = Make(transparent_options);
  // The width of 20 is below the smallest maximum a transparent window may have and is raised to
  // 64; the height of 500 is above it and stays.
  transparent->SetContentSizeConstraints({gfx::Size(), gfx::Size(20, 500)});
  EXPECT_EQ(transparent->GetContentMaximumSize(), gfx::Size(64, 500)) << "64 physical pixels at scale 1";
  // The limits are not set again after the scale changes, so the raising must happen when they are
  // read: 64 / 2.5 = 25.6, rounded up to 26. Rounding down would give 25 DIPs, which is 62.5
  // pixels and less than the floor.
  display::ScreenTestControls(&screen_).UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2.5f);
  EXPECT_EQ(transparent->GetContentMaximumSize(), gfx::Size(26, 500)) << "25.6 DIPs at scale 2.5, rounded up";
  // An empty maximum means unlimited. Raising it to the floor would turn "no limit" into a window
  // stuck at a tiny size.
  transparent->SetContentSizeConstraints({gfx::Size(5, 5), gfx::Size()});
  EXPECT_EQ(transparent->GetContentMaximumSize(), gfx::Size()) << "no maximum, nothing to raise";
  EXPECT_EQ(transparent->GetContentMinimumSize(), gfx::Size(5, 5));

  // This window has no frame, so its outer size equals its content size and the conversion changes
  // no number.
  window->SetContentSizeConstraints({gfx::Size(10, 20), gfx::Size(300, 400)});
  EXPECT_EQ(window->GetContentMaximumSize(), gfx::Size(300, 400)) << "an opaque window's maximum as set";
  EXPECT_EQ(window->GetSizeConstraints().maximum_size, gfx::Size(300, 400)) << "converted from the content form";
  // Setting one limit keeps the other: the maximum of 300 x 400 survives while the minimum goes
  // from 10 x 20 to 50 x 60.
  window->SetMinimumSize(gfx::Size(50, 60));
  EXPECT_EQ(window->GetContentSizeConstraints(), (browser::SizeConstraints{gfx::Size(50, 60), gfx::Size(300, 400)}))
      << "storing the window form replaced the content form";
}

}  // namespace
}  // namespace browser

namespace browser {
namespace {

TEST_F(PlatformWindowWinTest, FlagsTakeEffectWhereTheSurfaceShowsThem) {
  PlatformWindowWin* window = Make({}, gfx::Rect(0, 0, 400, 300));
  const win::HWND handle = window->GetNativeHandle();
  // The handle is fetched once, and the item states are read through it after each change below.
  const win::HMENU menu = win::GetSystemMenu(handle, 0);
  const int greyed = static_cast<int>(win::MF_GRAYED | win::MF_DISABLED);

  // Pairs a setter and its getter with the system menu item that has to follow them. The items are
  // read straight after the setter, without a menu being opened first.
  struct MenuFlag {
    void (PlatformWindow::*set)(bool);
    bool (PlatformWindow::*is)() const;
    win::UINT item;
  } const kMenuFlags[] = {{&PlatformWindow::SetFlagC, &PlatformWindow::IsFlagC, win::SC_MINIMIZE},
                          {&PlatformWindow::SetFlagD, &PlatformWindow::IsFlagD, win::SC_MAXIMIZE},
                          {&PlatformWindow::SetFlagF, &PlatformWindow::IsFlagF, win::SC_CLOSE}};
  for (const MenuFlag& flag : kMenuFlags) {
    PlatformWindow* base = window;
    EXPECT_TRUE((base->*flag.is)());
    (base->*flag.set)(false);
    EXPECT_FALSE((base->*flag.is)());
    EXPECT_EQ(win::GetMenuState(menu, flag.item, 0), greyed) << flag.item;
    (base->*flag.set)(true);
    EXPECT_EQ(win::GetMenuState(menu, flag.item, 0), 0) << flag.item;
  }

  window->SetFlagE(false);
  window->SetFullScreen(true);
  EXPECT_FALSE(window->IsFullScreen()) << "not full-screenable";
  window->SetFlagE(true);
  window->SetFlagJ(true);
  EXPECT_TRUE(window->IsFullScreen()) << "kiosk";
  window->SetFlagJ(false);
  EXPECT_FALSE(window->IsFullScreen());

  window->SetFlagO(false);
  window->Focus(true);
  EXPECT_FALSE(window->IsFocused()) << "a window that may not take the focus";
  window->SetFlagO(true);
  window->Focus(true);
  EXPECT_TRUE(window->IsFocused());

  // Values below 0 are kept as 0 and values above 1 as 1. NaN compares false with both bounds and
  // would slip through a plain range check; it is kept as 1.
  const struct {
    double value;
    double kept;
  } kOpacities[] = {{0.5, 0.5}, {-1, 0}, {7, 1}, {std::nan(""), 1}};
  for (const auto& opacity : kOpacities) {
    window->SetNumberA(opacity.value);
    EXPECT_EQ(window->GetNumberA(), opacity.kept) << opacity.value;
  }

  window->SetAlwaysOnTop(1, "floating", 0);
  EXPECT_TRUE(window->widget()->IsAlwaysOnTop());
  EXPECT_EQ(window->GetZOrderLevel(), 1);
  // The accented letter checks that text beyond ASCII reaches the system window unharmed.
  window->SetTitle("caf\u00e9");
  EXPECT_EQ(win::GetWindowText(handle), "caf\u00e9");
  window->SetFlagH(true);
  EXPECT_FALSE(window->IsFlagK()) << "never in tablet mode here";

  window->SetEnabled(false);
  EXPECT_FALSE(window->IsEnabled());
  // Centring keeps the size: (1920 - 400) / 2 = 760 and (1040 - 300) / 2 = 370.
  window->Center();
  EXPECT_EQ(window->GetBounds(), gfx::Rect(760, 370, 400, 300)) << "centred in the 1920x1040 work area";
  // The identifier consists of the kind of source, the window handle as a decimal number, and a
  // trailing 0.
  EXPECT_EQ(window->GetMediaSourceId().ToString(),
            "window:" + std::to_string(reinterpret_cast<uintptr_t>(handle)) + ":0");
  const std::array<uint8_t, 8> bytes = window->GetNativeWindowHandle();
  uint64_t value = 0;
  // Rebuilds the handle with byte 0 as the lowest. Each byte is widened to 64 bits before the
  // shift, because a shift of 32 or more on an int is undefined.
  for (size_t i = 0; i < 8; ++i) value |= uint64_t{bytes[i]} << (8 * i);
  EXPECT_EQ(value, reinterpret_cast<uintptr_t>(handle)) << "little-endian";
}

TEST_F(PlatformWindowWinTest, ProgressBarStates) {
  PlatformWindowWin* window = Make();
  // A negative progress or mode 0 removes the bar; a progress above 1 or mode 1 makes it
  // indeterminate. In the other rows the fraction becomes a percentage, such as 0.25 to 25. The
  // rows with 0.3 and 0.7 still expect 100, the amount already there from the paused row, so the
  // row order matters.
  const struct {
    double progress;
    int mode;
    win::TBPFLAG state;
    uint64_t completed;
  } kCases[] = {{0.5, 4, win::TBPF_NORMAL, 50},         {0.25, 2, win::TBPF_ERROR, 25},
                {1, 3, win::TBPF_PAUSED, 100},          {2, 4, win::TBPF_INDETERMINATE, 100},
                {0.3, 1, win::TBPF_INDETERMINATE, 100}, {-1, 4, win::TBPF_NOPROGRESS, 100},
                {0.7, 0, win::TBPF_NOPROGRESS, 100}};
  for (const auto& c : kCases) {
    window->SetProgressBar(c.progress, c.mode);
    const win::TaskbarRecord record = *win::GetTaskbarRecord(window->GetNativeHandle());
    EXPECT_EQ(record.progress_state, c.state) << c.progress << " in mode " << c.mode;
    EXPECT_EQ(record.progress_completed, c.completed) << c.progress << " in mode " << c.mode;
  }
}

TEST_F(PlatformWindowWinTest, IgnoringMouseEventsWithForwardingPostsMovesToTheLegacyWindow) {
  PlatformWindowWin* window = Make({}, gfx::Rect(100, 100, 400, 300));
  win::WNDCLASSEX child_class;
  // The window procedure is a plain function pointer, so its lambda cannot capture the test's
  // vector. It reaches the vector through this static pointer, which must be null again before the
  // vector is gone.
  static std::vector<win::LPARAM>* moves = nullptr;
  std::vector<win::LPARAM> received;
  moves = &received;
  child_class.lpfnWndProc = [](win::HWND w, win::UINT message, win::WPARAM wp, win::LPARAM l) -> win::LRESULT {
    if (message == win::WM_MOUSEMOVE && moves) moves->push_back(l);
    // Messages other than mouse moves, and the moves too once recorded, get the default handling.
    return win::DefWindowProc(w, message, wp, l);
  };
  child_class.lpszClassName = "LegacyTestWindow";
  win::RegisterClassEx(&child_class);
  // The first child is created in the place of the web content's legacy window and covers the same
  // rectangle as its parent. The second one exists to show that a later child does not replace it.
  const win::HWND legacy = win::CreateWindowEx(0, "LegacyTestWindow", "", win::WS_CHILD, 100, 100, 400, 300,
                                               window->GetNativeHandle(), nullptr);
  const win::HWND later =
      win::CreateWindowEx(0, "LegacyTestWindow", "", win::WS_CHILD, 0, 0, 1, 1, window->GetNativeHandle(), nullptr);
  EXPECT_EQ(window->legacy_window(), legacy) << "the first child only";

  window->SetFlagM(true, false);
  EXPECT_EQ(Controls::MouseHookCount(), 0u) << "ignoring without forwarding installs nothing";
  window->SetFlagM(true, true);
  EXPECT_EQ(Controls::MouseHookCount(), 1u);
  EXPECT_EQ(win::SendMessage(legacy, win::WM_MOUSELEAVE, 0, 0), 0) << "swallowed while forwarding";
  // The first point lies inside the legacy window, whose origin is 100,100, and the second outside
  // it.
  Controls::MoveMouse({130, 150});
  Controls::MoveMouse({50, 50});
  // Forwarded moves are posted and not delivered within the mouse call, so the queue has to run
  // before they can be counted.
  runner_->RunUntilIdle();
  // The position is packed with y in the high half and x in the low half: 150 - 100 = 50 and 130 -
  // 100 = 30.
  EXPECT_EQ(received, std::vector<win::LPARAM>{(50 << 16) | 30}) << "client point, only inside the legacy window";
  window->SetFlagM(false, false);
  EXPECT_EQ(Controls::MouseHookCount(), 0u) << "the last forwarding window removes the hook";
  // A window class can be unregistered once no window of it is left, so both children are
  // destroyed first.
  win::DestroyWindow(later);
  win::DestroyWindow(legacy);
  win::UnregisterClass("LegacyTestWindow");
  moves = nullptr;
}

}  // namespace
}  // namespace browser
