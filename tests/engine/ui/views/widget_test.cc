/*
 * Drives widgets through window calls and checks the order in which a message handler and the
 * widget see a message, the delegate hooks that window changes cause, and the conversion between
 * window pixels and DIPs. Each test hands one Recorder to the widget as both delegate and message
 * handler, then compares what it collected. The fixture installs a screen and a task runner before
 * the test body creates a widget.
 */
#include "engine/ui/views/widget/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_test_controls.h"
#include "engine/ui/views/view.h"
#include "engine/win/window.h"
#include "engine/win/window_test_controls.h"

namespace views {
namespace {

class Recorder : public WidgetDelegate, public WidgetMessageHandler {
 public:
  // Returning true ends the handling of the message, so the widget does not process it; for
  // WM_USER the stored result goes back to the sender. Returning false lets the widget go on as
  // usual.
  bool PreHandleMessage(win::UINT message, win::WPARAM w, win::LPARAM, win::LRESULT* result) override {
    messages.push_back(message);
    if (message == win::WM_USER) {
      *result = 42;
      return true;
    }
    return swallow_sizes && message == win::WM_SIZE;
  }
  void OnWidgetCloseRequested() override { hooks.push_back("close requested"); }
  void OnWidgetActivationChanged(bool active) override { hooks.push_back(active ? "focus" : "blur"); }
  void OnWidgetHidden() override { hooks.push_back("hidden"); }
  void OnWidgetResized() override { hooks.push_back("resized"); }
  void OnWidgetMoved() override { hooks.push_back("moved"); }
  void OnWidgetAlwaysOnTopChanged() override { hooks.push_back("always on top"); }
  void OnWidgetDestroyed() override { hooks.push_back("destroyed"); }

  std::vector<win::UINT> messages;
  std::vector<std::string> hooks;
  bool swallow_sizes = false;
};

class WidgetTest : public testing::Test {
 protected:
  void SetUp() override { display::Screen::SetScreenInstance(&screen_); }
  // The screen is a member of the fixture, so the global pointer must be cleared before the
  // fixture is destroyed.
  void TearDown() override { display::Screen::SetScreenInstance(nullptr); }

  // Declared before the handle, which is built from it and is destroyed first.
  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  display::Screen screen_;
};

TEST_F(WidgetTest, ThePreHandlerSeesEveryMessageFirstAndMayHandleIt) {
  Recorder recorder;
  Widget widget;
  widget.Init({gfx::Rect(10, 20, 300, 200), &recorder, &recorder});
  EXPECT_EQ(win::SendMessage(widget.GetNativeWindow(), win::WM_USER, 0, 0), 42) << "the stored result";

  recorder.swallow_sizes = true;
  // The window itself becomes 500x400, but the widget learns its size from WM_SIZE and therefore
  // still reports 300x200.
  win::SetWindowPos(widget.GetNativeWindow(), nullptr, 0, 0, 500, 400, win::SWP_NOMOVE);
  EXPECT_EQ(widget.GetWindowBoundsInScreen().size(), gfx::Size(300, 200)) << "a handled WM_SIZE never reached it";
  recorder.swallow_sizes = false;
  // The size differs from the 500x400 the window already has, so there is a change to report.
  win::SetWindowPos(widget.GetNativeWindow(), nullptr, 0, 0, 600, 400, win::SWP_NOMOVE);
  EXPECT_EQ(widget.GetWindowBoundsInScreen(), gfx::Rect(10, 20, 600, 400));
  EXPECT_EQ(widget.GetRootView()->size(), gfx::Size(600, 400));
}

TEST_F(WidgetTest, HooksFollowTheWindowAndTheCloseButtonOnlyAsks) {
  Recorder recorder;
  Widget widget;
  widget.Init({gfx::Rect(10, 20, 300, 200), &recorder, &recorder});
  widget.Show();
  // Only x changes, from 10 to 30, so the hooks get "moved" and no "resized".
  widget.SetBounds(gfx::Rect(30, 20, 300, 200));
  widget.SetAlwaysOnTop(true);
  widget.Hide();
  win::WindowTestControls::ClickCloseButton(widget.GetNativeWindow());
  EXPECT_TRUE(win::IsWindow(widget.GetNativeWindow()));
  widget.CloseNow();
  EXPECT_EQ(widget.GetNativeWindow(), nullptr);
  // The list is compared whole, so it also shows what does not happen: hiding gives no "blur", and
  // "destroyed" comes from CloseNow, not from the close button.
  EXPECT_EQ(recorder.hooks,
            (std::vector<std::string>{"focus", "moved", "always on top", "hidden", "close requested", "destroyed"}));
}

TEST_F(WidgetTest, BoundsAreDipsOnAScaledDisplay) {
  display::ScreenTestControls(&screen_).UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2, gfx::Rect(0, 0, 1920, 1040));
  Recorder recorder;
  Widget widget;
  widget.Init({gfx::Rect(10, 20, 300, 200), &recorder, &recorder});
  win::RECT rect;
  win::GetWindowRect(widget.GetNativeWindow(), &rect);
  // At scale 2 the edges are doubled: left 10 * 2, top 20 * 2, right (10 + 300) * 2 = 620 and
  // bottom (20 + 200) * 2 = 440.
  EXPECT_EQ(rect, (win::RECT{20, 40, 620, 440}));
  EXPECT_EQ(widget.GetWindowBoundsInScreen(), gfx::Rect(10, 20, 300, 200));
  widget.Maximize();
  // The work area of 1920x1040 pixels is halved to 960x520.
  EXPECT_EQ(widget.GetWindowBoundsInScreen(), gfx::Rect(0, 0, 960, 520)) << "the work area, in DIPs";
  EXPECT_EQ(widget.GetRestoredBounds(), gfx::Rect(10, 20, 300, 200));
  EXPECT_EQ(widget.non_client_frame_view()->NonClientHitTest(gfx::Point(2, 2)), win::HTCLIENT)
      << "a maximized window has no resize border";
  widget.Restore();
  EXPECT_EQ(widget.non_client_frame_view()->NonClientHitTest(gfx::Point(2, 2)), win::HTTOPLEFT);
  // The view is 300 wide, so x 299 is the last column inside it and x 300, tested below, is
  // already outside.
  EXPECT_EQ(widget.non_client_frame_view()->NonClientHitTest(gfx::Point(299, 100)), win::HTRIGHT);
  EXPECT_EQ(widget.non_client_frame_view()->NonClientHitTest(gfx::Point(150, 100)), win::HTCLIENT);
  EXPECT_EQ(widget.non_client_frame_view()->NonClientHitTest(gfx::Point(300, 100)), win::HTNOWHERE);
}

}  // namespace
}  // namespace views
