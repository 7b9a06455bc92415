/*
 * Builds real windows from JavaScript option objects and compares the resulting window state with
 * tables of expected values. Make evaluates the option text in the fixture's V8 context, hands the
 * object to PlatformWindow::Create and then to InitFromOptions, and keeps the window alive until
 * TearDown. The tables mix usable values with zero, negative, fractional and wrongly typed ones,
 * so they also fix which inputs fall back to a default.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/ui/display/screen.h"
#include "src/binding/dictionary.h"
#include "src/browser/window/open_window_list.h"
#include "src/browser/window/platform_window.h"
#include "src/browser/window/platform_window_options.h"
#include "tests/support/node_test_fixture.h"

namespace browser {
namespace {

// Stands for an unbounded side once a maximum exists. It differs from a 0 x 0 maximum, which means
// that no maximum was set at all.
constexpr int kNoLimit = std::numeric_limits<int>::max();

class PlatformWindowFactoryTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    display::Screen::SetScreenInstance(&screen_);
  }
  // The windows go while the screen is still installed and the Node environment still runs; the
  // base class is torn down last.
  void TearDown() override {
    windows_.clear();
    display::Screen::SetScreenInstance(nullptr);
    NodeTest::TearDown();
  }

  // Creates a window from the options object `source` and applies its general options.
  PlatformWindow* Make(const std::string& source) {
    // The parentheses make the script parser read the braces as an object literal instead of a
    // block. ToLocalChecked aborts the test run if the script throws, so the option text must be
    // valid.
    v8::Local<v8::Value> value = Run("(" + source + ")").ToLocalChecked();
    binding::Dictionary options(isolate(), value.As<v8::Object>());
    windows_.push_back(PlatformWindow::Create(&window_list_, options, nullptr));
    windows_.back()->InitFromOptions(options, "The App");
    return windows_.back().get();
  }

  // Declaration order matters: the handle is built from the runner, and the windows, declared
  // last, are destroyed before the list they were created with.
  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  display::Screen screen_;
  OpenWindowList window_list_;
  std::vector<std::unique_ptr<PlatformWindow>> windows_;
};

TEST_F(PlatformWindowFactoryTest, SizePositionCentringAndShowing) {
  // A position counts when both x and y are given, and it then wins over centring; x alone is
  // ignored. Centring 800 x 600 gives (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220. The
  // number 0 for show is not the boolean false, so that window is shown.
  struct Case {
    const char* options;
    gfx::Rect bounds;
    bool visible;
  } const kCases[] = {
      // Centred in the work area of the one 1920 x 1080 display, 40 pixels of it under the taskbar.
      {"{x: 10, y: 20, center: true, show: false}", {10, 20, 800, 600}, false},
      {"{center: true, show: false}", {560, 220, 800, 600}, false},
      {"{x: 10, center: false, show: false}", {0, 0, 800, 600}, false},
      {"{x: 10, center: true}", {560, 220, 800, 600}, true},
      {"{x: -30, y: 40, show: 0}", {-30, 40, 800, 600}, true},
      // The window's own size, centred as such; a side that is no positive integer keeps its default.
      {"{width: 480, height: 320, center: true, show: false}", {720, 360, 480, 320}, false},
      {"{width: 0, height: '320', show: false}", {0, 0, 800, 600}, false},
      {"{width: 1000, show: false}", {0, 0, 1000, 600}, false},
  };
  for (const Case& c : kCases) {
    PlatformWindow* window = Make(c.options);
    EXPECT_EQ(window->GetBounds(), c.bounds) << c.options;
    EXPECT_EQ(window->IsVisible(), c.visible) << c.options;
    EXPECT_EQ(window_list_.GetWindows().back(), window) << "every window joins the list";
  }
}

TEST_F(PlatformWindowFactoryTest, SizeLimitsOfTheWindowOrOfItsContent) {
  // One integer side is enough to make a limit exist. With maxHeight 500 alone the width becomes
  // kNoLimit, and a maximum of 0 or less also turns into kNoLimit. A negative minimum becomes 0.
  // Text and fractions such as 1.5 count as not given, which leaves the maximum at 0 x 0.
  struct Case {
    const char* options;
    SizeConstraints window;
    SizeConstraints content;
  } const kCases[] = {
      // No limit given: the minimum becomes explicit zeros, the maximum stays unset.
      {"{}", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
      {"{minWidth: -5, minHeight: 100, maxHeight: 500}", {{0, 100}, {kNoLimit, 500}}, {{0, 100}, {kNoLimit, 500}}},
      {"{maxWidth: 0, maxHeight: -1}", {{0, 0}, {kNoLimit, kNoLimit}}, {{0, 0}, {kNoLimit, kNoLimit}}},
      {"{useContentSize: true, minWidth: 200, maxWidth: 300}",
       {{200, 0}, {300, kNoLimit}},
       {{200, 0}, {300, kNoLimit}}},
      {"{minWidth: 'wide', maxWidth: 1.5}", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : kCases) {
    // Inserting at index 1 puts the option right after the opening brace. "{}" becomes "{show:
    // false, }", where JavaScript permits the trailing comma.
    PlatformWindow* window = Make(std::string(c.options).insert(1, "show: false, "));
    EXPECT_EQ(window->GetSizeConstraints(), c.window) << c.options;
    EXPECT_EQ(window->GetContentSizeConstraints(), c.content) << c.options;
  }
}

TEST_F(PlatformWindowFactoryTest, BackgroundColourFromTheTextOrFromTranslucency) {
  // Colours are alpha, red, green, blue from the high byte down. A given backgroundColor decides
  // even when it cannot be parsed, and then yields opaque white. Translucency picks the fully
  // transparent colour just when no text is given.
  struct Case {
    const char* options;
    uint32_t color;
  } const kCases[] = {
      {"{}", 0xFFFFFFFF},
      {"{backgroundColor: '#80ff0000'}", 0x80FF0000},
      {"{backgroundColor: 'not a colour', transparent: true}", 0xFFFFFFFF},
      {"{transparent: true}", 0x00000000},
      {"{backgroundMaterial: 'acrylic'}", 0x00000000},
      {"{backgroundMaterial: 'none'}", 0xFFFFFFFF},
      {"{backgroundMaterial: 'acrylic', backgroundColor: 'blue'}", 0xFF0000FF},
  };
  for (const Case& c : kCases) {
    PlatformWindow* window = Make(std::string(c.options).insert(1, "show: false, "));
    EXPECT_EQ(window->GetBackgroundColor(), c.color) << c.options;
  }
}

TEST_F(PlatformWindowFactoryTest, FlagsTitleAndFullScreen) {
  // Without a title option the window takes the name that Make passes to InitFromOptions.
  PlatformWindow* defaults = Make("{}");
  EXPECT_EQ(defaults->GetTitle(), "The App");
  EXPECT_TRUE(defaults->IsFlagF());
  EXPECT_TRUE(defaults->IsFlagB());
  EXPECT_TRUE(defaults->IsFlagE());
  EXPECT_TRUE(defaults->IsResizable());
  EXPECT_EQ(defaults->GetZOrderLevel(), 0);
  EXPECT_FALSE(defaults->IsFullScreen());

  PlatformWindow* set = Make(
      "{title: 'Notes', closable: false, movable: false, hasShadow: false, opacity: 0.25, alwaysOnTop: true,"
      " resizable: false, kiosk: true, fullscreen: true}");
  EXPECT_EQ(set->GetTitle(), "Notes");
  EXPECT_FALSE(set->IsFlagF());
  EXPECT_FALSE(set->IsFlagB());
  EXPECT_FALSE(set->IsFlagL());
  EXPECT_DOUBLE_EQ(set->GetNumberA(), 0.25);
  EXPECT_EQ(set->GetZOrderLevel(), 1);
  EXPECT_FALSE(set->IsResizable());
  EXPECT_TRUE(set->IsFlagJ());
  EXPECT_TRUE(set->IsFullScreen());

  PlatformWindow* refused = Make("{fullscreen: true, fullscreenable: false, kiosk: false, alwaysOnTop: false}");
  EXPECT_FALSE(refused->IsFlagE());
  EXPECT_FALSE(refused->IsFullScreen()) << "a window that may not go full screen starts windowed";
  EXPECT_FALSE(refused->IsFlagJ());
  EXPECT_EQ(refused->GetZOrderLevel(), 0);
}

}  // namespace
}  // namespace browser
