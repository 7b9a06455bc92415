/*
 * Checks that windows behave as Win32 programs expect: which messages an operation sends and in
 * what order, broadcast and posted delivery, subclassing, mouse hooks, named mutexes and taskbar
 * records. The fixture's windows use RecordingProc, which appends the messages it has a name for
 * to the log behind g_log and then runs the default handling. Tests clear the log after their
 * set-up and compare what follows. Posted work waits until the task runner is run, so a test can
 * look at the state before and after delivery.
 */
#include "engine/win/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/win/system.h"
#include "engine/win/taskbar.h"
#include "engine/win/window_test_controls.h"

namespace win {
namespace {

// A window procedure gets no pointer to the fixture, so the log is reached through this global.
// SetUp points it at the fixture's log and TearDown clears it.
std::vector<std::string>* g_log = nullptr;

// An empty name means the message is not logged. Adding a case here adds entries to the exact
// lists the tests expect.
std::string Name(UINT message) {
  switch (message) {
    case WM_SIZE:
      return "WM_SIZE";
    case WM_MOVE:
      return "WM_MOVE";
    case WM_GETMINMAXINFO:
      return "WM_GETMINMAXINFO";
    case WM_NCCALCSIZE:
      return "WM_NCCALCSIZE";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_CONTEXTMENU:
      return "WM_CONTEXTMENU";
    case WM_RBUTTONUP:
      return "WM_RBUTTONUP";
    case WM_PARENTNOTIFY:
      return "WM_PARENTNOTIFY";
    case WM_ENTERSIZEMOVE:
      return "WM_ENTERSIZEMOVE";
    case WM_EXITSIZEMOVE:
      return "WM_EXITSIZEMOVE";
    case WM_SIZING:
      return "WM_SIZING";
    case WM_USER:
      return "WM_USER";
    case WM_NCLBUTTONDBLCLK:
      return "WM_NCLBUTTONDBLCLK";
    default:
      return "";
  }
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  const std::string name = Name(message);
  if (g_log && !name.empty()) {
    std::string entry = name;
    // WM_SIZE packs the width into the low word and the height into the high word. The number in
    // front is the kind of change: 0 restored, 1 minimized, 2 maximized.
    if (message == WM_SIZE)
      entry += " " + std::to_string(w) + " " + std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l));
    // The signed macros are needed because positions can be negative: read with LOWORD, an x of -5
    // would come out as 65531.
    if (message == WM_MOVE) entry += " " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l));
    if (message == WM_CONTEXTMENU)
      entry += " " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l));
    if (message == WM_USER) entry += " " + std::to_string(w);
    g_log->push_back(entry);
  }
  // The entry is written before the default handling runs, so messages sent from inside that
  // handling follow it in the log, as WM_CLOSE follows WM_SYSCOMMAND.
  return DefWindowProc(window, message, w, l);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    WNDCLASSEX window_class;
    window_class.lpfnWndProc = RecordingProc;
    window_class.lpszClassName = "WindowTest";
    RegisterClassEx(&window_class);
  }
  void TearDown() override {
    // Some of these windows may be gone already, destroyed by the test or along with their parent;
    // for such a handle the call simply fails. The windows must go before their class is
    // unregistered.
    for (HWND window : windows_) DestroyWindow(window);
    UnregisterClass("WindowTest");
    // Cleared last, because destroying the windows above still logs into it.
    g_log = nullptr;
  }

  HWND Create(HWND parent = nullptr, DWORD style = WS_POPUP, RECT rect = {100, 100, 500, 400}) {
    // The rectangle holds edges while CreateWindowEx wants a size: the default of 100,100 to
    // 500,400 makes a window of 400x300.
    HWND window = CreateWindowEx(0, "WindowTest", "", style, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, parent, nullptr);
    windows_.push_back(window);
    return window;
  }

  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  // Makes the runner the default of this thread, so posted messages become tasks that wait for
  // RunUntilIdle.
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  std::vector<std::string> log_;
  std::vector<HWND> windows_;
};

TEST_F(WindowTest, BroadcastsReachTopLevelWindowsOnly) {
  HWND top_level = Create();
  HWND message_only = Create(HWND_MESSAGE, 0);
  HWND child = Create(top_level, WS_CHILD);
  // Creating the windows logged messages of its own; they are dropped so that only the broadcasts
  // are compared.
  log_.clear();
  SendMessage(HWND_BROADCAST, WM_USER, 1, 0);
  PostMessage(HWND_BROADCAST, WM_USER, 2, 0);
  // Three windows exist but there is one entry, so neither the message-only window nor the child
  // received the broadcast.
  EXPECT_EQ(log_, std::vector<std::string>{"WM_USER 1"}) << "a post waits for its task";
  runner_->RunUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"WM_USER 1", "WM_USER 2"}));
  EXPECT_TRUE(IsWindow(message_only));
  EXPECT_EQ(GetParent(child), top_level);
}

TEST_F(WindowTest, PostedMessagesToADestroyedWindowAreDropped) {
  HWND window = Create();
  PostMessage(window, WM_USER, 7, 0);
  DestroyWindow(window);
  // This drops the entries of the destruction itself, so anything logged afterwards would have to
  // come from the posted message.
  log_.clear();
  runner_->RunUntilIdle();
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(IsWindow(window));
  // Sending to a dead window returns 0, which is also a valid answer, so the last error is what
  // tells the two apart.
  EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, ShowAndMoveOperationsSendTheSystemsMessagesInOrder) {
  HWND parent = Create();
  EXPECT_EQ(log_.back(), "WM_NCCALCSIZE") << "creation computes the client area";
  log_.clear();
  Create(parent, WS_CHILD, {0, 0, 10, 10});
  EXPECT_EQ(log_.back(), "WM_PARENTNOTIFY") << "the parent hears of its child";
  log_.clear();

  // The steps are a chain, not separate cases: each starts from the state the one before it left,
  // so reordering or removing one changes the expected lists of those after it. For example,
  // restoring to normal gives 300x200 at 70,60 because earlier steps set that size and position.
  // Restoring from minimized returns to maximized first and logs no WM_MOVE, since minimizing did
  // not report a move either.
  struct Step {
    std::string name;
    std::function<void()> action;
    std::vector<std::string> expected;
  } const kSteps[] = {
      {"show", [&] { ShowWindow(parent, SW_SHOW); }, {"WM_SHOWWINDOW"}},
      {"move and size",
       [&] { SetWindowPos(parent, nullptr, 50, 60, 300, 200, 0); },
       {"WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_SIZE 0 300x200", "WM_MOVE 50,60"}},
      {"move only",
       [&] { SetWindowPos(parent, nullptr, 70, 60, 0, 0, SWP_NOSIZE); },
       {"WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_MOVE 70,60"}},
      {"maximize",
       [&] { ShowWindow(parent, SW_MAXIMIZE); },
       {"WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_SIZE 2 1920x1040", "WM_MOVE 0,0"}},
      {"minimize", [&] { ShowWindow(parent, SW_MINIMIZE); }, {"WM_SIZE 1 0x0"}},
      {"restore to maximized",
       [&] { ShowWindow(parent, SW_RESTORE); },
       {"WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_SIZE 2 1920x1040"}},
      {"restore to normal",
       [&] { ShowWindow(parent, SW_RESTORE); },
       {"WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_SIZE 0 300x200", "WM_MOVE 70,60"}},
      {"caption double click maximizes",
       [&] { WindowTestControls::DoubleClickCaption(parent); },
       {"WM_NCLBUTTONDBLCLK", "WM_SYSCOMMAND", "WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_SIZE 2 1920x1040",
        "WM_MOVE 0,0"}},
      {"right click at a negative point",
       [&] {
         WindowTestControls::RightClick(parent, {-5, -7});
       },
       {"WM_RBUTTONUP", "WM_CONTEXTMENU -5,-7"}},
      {"edge drag",
       [&] {
         // The window is still maximized from the double click. It is restored first and the log
         // cleared again, so the list holds the messages of the drag alone.
         ShowWindow(parent, SW_RESTORE);
         log_.clear();
         // Only the right edge moves: the width becomes 470 - 70 = 400 and the height stays 260 -
         // 60 = 200. The top left corner is unchanged, so no WM_MOVE is expected.
         WindowTestControls::DragEdge(parent, WMSZ_RIGHT, {70, 60, 470, 260});
       },
       {"WM_ENTERSIZEMOVE", "WM_SIZING", "WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_SIZE 0 400x200", "WM_EXITSIZEMOVE"}},
      {"close button",
       [&] { WindowTestControls::ClickCloseButton(parent); },
       {"WM_SYSCOMMAND", "WM_CLOSE", "WM_DESTROY", "WM_DESTROY", "WM_NCDESTROY", "WM_NCDESTROY"}},
  };
  // In the last step WM_DESTROY and WM_NCDESTROY appear twice, because the child created above
  // shares the procedure and is destroyed with its parent.
  for (const Step& step : kSteps) {
    log_.clear();
    step.action();
    EXPECT_EQ(log_, step.expected) << step.name;
  }
  EXPECT_FALSE(IsWindow(parent));
}

TEST_F(WindowTest, PlacementUserDataAndSystemMenu) {
  HWND window = Create();
  WINDOWPLACEMENT placement;
  EXPECT_FALSE(GetWindowPlacement(window, &placement)) << "the length must be set";
  // The caller states the size of its structure here; until it does, the call fails and fills in
  // nothing useful.
  placement.length = sizeof(placement);
  ASSERT_TRUE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(placement.rcNormalPosition, (RECT{100, 100, 500, 400}));
  ShowWindow(window, SW_MAXIMIZE);
  ASSERT_TRUE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(placement.rcNormalPosition, (RECT{100, 100, 500, 400})) << "the normal position outlives maximizing";

  // The return value is the previous one, which is 0 on a new window.
  EXPECT_EQ(SetWindowLongPtr(window, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 42);

  HMENU menu = GetSystemMenu(window, 0);
  // The result is the state before the change: 0 for an enabled item, and -1, as in the last
  // check, for an item the menu does not have.
  EXPECT_EQ(EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), 0);
  EXPECT_EQ(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<int>(MF_GRAYED | MF_DISABLED));
  EXPECT_EQ(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND), 0);
  EXPECT_EQ(EnableMenuItem(menu, 0x1234, MF_GRAYED), -1);
}

// Answers WM_USER only when its parameter equals the id this subclass was installed with, and
// returns the data given at the same time. Everything else goes on to the next older subclass and
// in the end to the window procedure.
LRESULT SwallowUserSubclass(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR data) {
  if (message == WM_USER && w == id) return static_cast<LRESULT>(data);
  return DefSubclassProc(window, message, w, l);
}

TEST_F(WindowTest, SubclassesSeeMessagesNewestFirst) {
  HWND window = Create();
  ASSERT_TRUE(SetWindowSubclass(window, SwallowUserSubclass, 1, 100));
  ASSERT_TRUE(SetWindowSubclass(window, SwallowUserSubclass, 2, 200));
  log_.clear();
  // The subclass with id 2 is newer and sees the message first. As 1 is not its id it passes the
  // message on, and the one with id 1 answers with its 100.
  EXPECT_EQ(SendMessage(window, WM_USER, 1, 0), 100) << "the older subclass, through the newer";
  EXPECT_EQ(SendMessage(window, WM_USER, 2, 0), 200);
  EXPECT_EQ(SendMessage(window, WM_USER, 3, 0), 0);
  EXPECT_EQ(log_, std::vector<std::string>{"WM_USER 3"}) << "only an unclaimed message reaches the procedure";
  // A subclass is identified by procedure and id together, so this removes the first and leaves
  // the second. Removing it again finds nothing.
  ASSERT_TRUE(RemoveWindowSubclass(window, SwallowUserSubclass, 1));
  EXPECT_FALSE(RemoveWindowSubclass(window, SwallowUserSubclass, 1));
  EXPECT_EQ(SendMessage(window, WM_USER, 1, 0), 0);
}

// RecordingHook uses this without a null check, so it must be set before the hook is installed and
// cleared only after the hook is removed.
std::vector<POINT>* g_hook_points = nullptr;

LRESULT RecordingHook(int code, WPARAM w, LPARAM l) {
  // A hook must pass on codes below zero without acting on them.
  if (code >= 0 && w == WM_MOUSEMOVE) g_hook_points->push_back(reinterpret_cast<MSLLHOOKSTRUCT*>(l)->pt);
  return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(WindowTest, LowLevelMouseHooksRunOnTheInstallingThread) {
  std::vector<POINT> points;
  g_hook_points = &points;
  // A low-level mouse hook cannot be limited to one thread, so a thread id of 5 is refused.
  EXPECT_EQ(SetWindowsHookEx(WH_MOUSE_LL, RecordingHook, nullptr, 5), nullptr) << "desktop-wide only";
  HHOOK hook = SetWindowsHookEx(WH_MOUSE_LL, RecordingHook, nullptr, 0);
  ASSERT_NE(hook, nullptr);
  // Joining before the checks makes the result certain: the move is over, and the hook call is
  // waiting as a task on the thread that installed the hook.
  std::thread([] { WindowTestControls::MoveMouse({3, 4}); }).join();
  EXPECT_TRUE(points.empty()) << "not on the thread that moved the mouse";
  runner_->RunUntilIdle();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 3);
  WindowTestControls::MoveMouse({5, 6});
  EXPECT_EQ(points.size(), 2u) << "at once on the installing thread";
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  WindowTestControls::MoveMouse({7, 8});
  EXPECT_EQ(points.size(), 2u);
  g_hook_points = nullptr;
}

TEST_F(WindowTest, NamedMutexesModulesAndMetrics) {
  // CreateMutex gives a handle whether or not the name is taken, so the last error is the only
  // sign that it already existed.
  HANDLE own = CreateMutex(nullptr, 0, "kestrane-test-mutex");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE again = CreateMutex(nullptr, 0, "kestrane-test-mutex");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Both handles have to be closed before the name is free again.
  CloseHandle(again);
  CloseHandle(own);
  // The new handle is closed before the last error is read, so the check relies on CloseHandle
  // leaving that error alone when it succeeds.
  CloseHandle(CreateMutex(nullptr, 0, "kestrane-test-mutex"));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "gone with its last handle";
  // Stands in for another process that holds the mutex. It is switched off again below so that the
  // name does not stay taken for later tests.
  WindowTestControls::SetNamedMutexExists("other-program", true);
  CloseHandle(CreateMutex(nullptr, 0, "other-program"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  WindowTestControls::SetNamedMutexExists("other-program", false);

  void* module = nullptr;
  // With this flag the module's reference count is not raised, so a successful lookup needs no
  // matching release.
  EXPECT_FALSE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, "helper.dll", &module));
  WindowTestControls::SetModuleLoaded("helper.dll", true);
  EXPECT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, "helper.dll", &module));
  EXPECT_NE(module, nullptr);
  WindowTestControls::SetModuleLoaded("helper.dll", false);

  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(RegisterWindowMessage("a"), RegisterWindowMessage("a"));
  EXPECT_NE(RegisterWindowMessage("a"), RegisterWindowMessage("b"));
  // Registered messages start at 0xC000, above the range that programs number themselves.
  EXPECT_GE(RegisterWindowMessage("b"), 0xC000u);
}

TEST_F(WindowTest, TaskbarRecordsLiveWithTheirWindow) {
  HWND window = Create();
  // An arbitrary value serves as the handle, since the test only needs something that is not null.
  HICON icon = reinterpret_cast<HICON>(0x77);
  ASSERT_TRUE(SetOverlayIcon(window, icon, "busy"));
  EXPECT_EQ(GetTaskbarRecord(window)->overlay_description, "busy");
  ASSERT_TRUE(SetOverlayIcon(window, nullptr, "ignored"));
  EXPECT_EQ(GetTaskbarRecord(window)->overlay_icon, nullptr) << "no icon removes the overlay";
  EXPECT_EQ(GetTaskbarRecord(window)->overlay_description, "");

  const std::vector<ThumbnailButton> buttons = {{1, nullptr, "play", 0}, {2, nullptr, "stop", 1}};
  ASSERT_TRUE(ThumbBarAddButtons(window, buttons));
  EXPECT_FALSE(ThumbBarAddButtons(window, buttons)) << "once per taskbar";
  // Buttons are matched by id, not by position: id 2 is the second button, so index 1 gets the new
  // tooltip. An id that was not added, such as 9, makes the update fail.
  EXPECT_TRUE(ThumbBarUpdateButtons(window, {{2, nullptr, "stopped", 0}}));
  EXPECT_FALSE(ThumbBarUpdateButtons(window, {{9, nullptr, "", 0}}));
  EXPECT_EQ(GetTaskbarRecord(window)->thumbnail_buttons[1].tooltip, "stopped");
  WindowTestControls::RecreateTaskbar();
  EXPECT_TRUE(ThumbBarAddButtons(window, buttons)) << "again after the taskbar was re-created";

  // The completed amount is limited to the total, so 30 of 20 is stored as 20, and setting a value
  // also puts the state to normal.
  ASSERT_TRUE(SetProgressValue(window, 30, 20));
  EXPECT_EQ(GetTaskbarRecord(window)->progress_completed, 20u);
  EXPECT_EQ(GetTaskbarRecord(window)->progress_state, TBPF_NORMAL);
  ASSERT_TRUE(SetWindowShellProperty(window, "id", "app"));
  // The record and the shell properties go with the window, and nothing can be recorded for the
  // handle afterwards.
  DestroyWindow(window);
  EXPECT_FALSE(GetTaskbarRecord(window));
  EXPECT_FALSE(GetWindowShellProperty(window, "id"));
  EXPECT_FALSE(SetOverlayIcon(window, icon, "late"));
}

}  // namespace
}  // namespace win

namespace win {
namespace {

// Each filled field of the details becomes a shell property of its own, with UTF-16 text read back
// as UTF-8. The icon's path and index share one property, joined by a comma.
TEST_F(WindowTest, TaskbarDetailsAreShellProperties) {
  HWND window = Create();
  TaskbarDetails details;
  details.app_id = u"org.example.app";
  details.app_icon_path = "/opt/app/app.ico";
  details.app_icon_index = 2;
  details.relaunch_command = u"app --restart";
  ASSERT_TRUE(SetWindowTaskbarDetails(window, details));
  EXPECT_EQ(GetWindowShellProperty(window, kAppIdProperty), "org.example.app");
  EXPECT_EQ(GetWindowShellProperty(window, kRelaunchIconProperty), "/opt/app/app.ico,2");
  EXPECT_EQ(GetWindowShellProperty(window, kRelaunchCommandProperty), "app --restart");
  EXPECT_FALSE(GetWindowShellProperty(window, kRelaunchDisplayNameProperty)) << "an empty field sets nothing";
  // Default details have these fields empty. Applying them replaces the whole set, so a caller
  // that wants to change one field must pass the others again.
  ASSERT_TRUE(SetWindowTaskbarDetails(window, TaskbarDetails()));
  EXPECT_FALSE(GetWindowShellProperty(window, kAppIdProperty)) << "and removes what was there";
  // The details are valid, so it is the handle, which belongs to no window, that makes the call
  // fail.
  EXPECT_FALSE(SetWindowTaskbarDetails(reinterpret_cast<HWND>(0x1), details));
}

}  // namespace
}  // namespace win
