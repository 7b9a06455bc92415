/*
 * Tests the windows and screens offered for capture, and the thumbnails drawn of them. The fixture
 * installs its own Screen as the global instance and creates popup windows through the win layer,
 * which the lists then have to find. Update builds a list, runs the loop until the answer has come
 * and returns the sources; PixelAt and SizeOf decode a thumbnail's PNG to check it. The last test
 * holds the monitors that win enumerates against the capturer's device names.
 */
#include "engine/content/browser/desktop_media_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/content/browser/alternative_screen_capturer.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_test_controls.h"
#include "engine/ui/gfx/png_codec.h"
#include "engine/win/monitor.h"
#include "engine/win/window.h"

namespace content {
namespace {

class DesktopMediaListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display::Screen::SetScreenInstance(&screen_);
    win::WNDCLASSEX window_class;
    window_class.lpfnWndProc = win::DefWindowProc;
    window_class.lpszClassName = "DesktopMediaListTest";
    win::RegisterClassEx(&window_class);
  }
  void TearDown() override {
    // Windows go before their class: in Win32 a class cannot be unregistered while a window of it
    // exists.
    for (win::HWND window : windows_) win::DestroyWindow(window);
    win::UnregisterClass("DesktopMediaListTest");
    // The global instance points at a member of the fixture, so it is cleared before that member
    // is destroyed.
    display::Screen::SetScreenInstance(nullptr);
  }

  // The rectangle holds edges while CreateWindowEx takes a position and a size: {500, 0, 600, 400}
  // makes a 100x400 window at (500, 0).
  win::HWND Window(const char* title, win::RECT rect, bool visible = true) {
    win::HWND window =
        win::CreateWindowEx(0, "DesktopMediaListTest", title, win::WS_POPUP | (visible ? win::WS_VISIBLE : 0),
                            rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
    windows_.push_back(window);
    return window;
  }

  std::vector<DesktopMediaSource> Update(DesktopMediaList::Type type, gfx::Size size) {
    DesktopMediaList list(type);
    list.SetThumbnailSize(size);
    bool updated = false;
    // The callback writes through a pointer to the local flag, so the loop has to run it before
    // this function returns.
    list.Update(base::BindOnce([](bool* updated, DesktopMediaList*) { *updated = true; }, &updated));
    EXPECT_FALSE(updated) << "the list answered inside the call";
    base::RunLoop().RunUntilIdle();
    EXPECT_TRUE(updated);
    return list.sources();
  }

  // The thumbnail's pixel at (x, y) as ARGB, for opaque pixels.
  static uint32_t PixelAt(const gfx::Image& image, int x, int y) {
    const scoped_refptr<base::RefCountedBytes> png = image.As1xPNGBytes();
    std::optional<gfx::Bitmap> bitmap = gfx::PngCodec::Decode(png->front(), png->size());
    if (!bitmap) return 0;
    // Rows lie row_bytes() apart, which need not be width * 4. The bytes are read as blue, green,
    // red, alpha, so 0, 0, 255, 255 gives 0xFFFF0000.
    const uint8_t* pixel = bitmap->pixels().data() + y * bitmap->row_bytes() + x * 4;
    return (uint32_t{pixel[3]} << 24) | (uint32_t{pixel[2]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[0];
  }

  static gfx::Size SizeOf(const gfx::Image& image) {
    const scoped_refptr<base::RefCountedBytes> png = image.As1xPNGBytes();
    std::optional<gfx::Bitmap> bitmap = gfx::PngCodec::Decode(png->front(), png->size());
    return bitmap ? gfx::Size(bitmap->width(), bitmap->height()) : gfx::Size();
  }

  base::SingleThreadTaskExecutor executor_;
  display::Screen screen_;
  std::vector<win::HWND> windows_;
};

TEST_F(DesktopMediaListTest, WindowsAreTheVisibleTopLevelOnesDrawnInTheirColours) {
  win::HWND wide = Window("Wide", {0, 0, 400, 100});
  Window("Hidden", {0, 0, 50, 50}, /*visible=*/false);
  win::HWND tall = Window("Tall", {500, 0, 600, 400});
  SetWindowCaptureColor(wide, 0xFF0000FF);

  std::vector<DesktopMediaSource> sources = Update(DesktopMediaList::Type::kWindow, gfx::Size(150, 100));
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].name, u"Wide");
  EXPECT_EQ(sources[0].id.type, DesktopMediaID::Type::kWindow);
  EXPECT_EQ(sources[0].id.id, static_cast<int64_t>(reinterpret_cast<uintptr_t>(wide)));
  EXPECT_EQ(sources[1].name, u"Tall");
  EXPECT_EQ(sources[1].id.id, static_cast<int64_t>(reinterpret_cast<uintptr_t>(tall)));
  for (const DesktopMediaSource& source : sources) EXPECT_EQ(SizeOf(source.thumbnail), gfx::Size(150, 100));
  // 400x100 fits 150x37.5, centred: blue in the middle row, nothing at the top.
  EXPECT_EQ(PixelAt(sources[0].thumbnail, 75, 50), 0xFF0000FFu);
  // The drawn band runs from y = 31.25 to 68.75, so row 50 is inside it and row 5 above. The tall
  // window, 100x400, fits 25x100 from x = 62.5 to 87.5, so column 75 meets it below.
  EXPECT_EQ(PixelAt(sources[0].thumbnail, 75, 5), 0u);
  // Without a colour of its own a window is white.
  EXPECT_EQ(PixelAt(sources[1].thumbnail, 75, 50), 0xFFFFFFFFu);

  // With a zero side the window is still listed, only its image is empty.
  EXPECT_TRUE(Update(DesktopMediaList::Type::kWindow, gfx::Size(0, 100))[0].thumbnail.IsEmpty());
}

TEST_F(DesktopMediaListTest, ScreensAreTheDisplaysWithTheWindowsOnThem) {
  display::ScreenTestControls(&screen_).AddDisplay(gfx::Rect(1920, 0, 1280, 1024), 1);
  SetWindowCaptureColor(Window("On the second", {1920, 0, 3200, 512}), 0xFF00FF00);

  // 1280x1024 shrinks to 160x128, an eighth, so the window's 512 rows become 64: row 30 shows the
  // window and row 100 the desktop.
  std::vector<DesktopMediaSource> sources = Update(DesktopMediaList::Type::kScreen, gfx::Size(160, 128));
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].name, u"Screen 1");
  EXPECT_EQ(sources[1].name, u"Screen 2");
  EXPECT_EQ(sources[1].id.type, DesktopMediaID::Type::kScreen);
  EXPECT_EQ(sources[1].id.id, 1);
  // The window covers the top half of the second screen only.
  EXPECT_EQ(PixelAt(sources[1].thumbnail, 80, 30), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(sources[1].thumbnail, 80, 100), kDesktopThumbnailColor);
  EXPECT_EQ(PixelAt(sources[0].thumbnail, 80, 64), kDesktopThumbnailColor);
}

TEST_F(DesktopMediaListTest, MonitorsAreTheDisplaysAndNameTheScreensDevices) {
  const int64_t second = display::ScreenTestControls(&screen_).AddDisplay(gfx::Rect(1920, 0, 1280, 1024), 1);
  std::vector<win::HMONITOR> monitors;
  // The lambda captures nothing so that it converts to a plain callback pointer; the vector
  // travels in the LPARAM, and returning 1 keeps the enumeration going.
  win::EnumDisplayMonitors(
      nullptr, nullptr,
      [](win::HMONITOR monitor, win::HDC, win::RECT*, win::LPARAM data) -> win::BOOL {
        reinterpret_cast<std::vector<win::HMONITOR>*>(data)->push_back(monitor);
        return 1;
      },
      reinterpret_cast<win::LPARAM>(&monitors));
  ASSERT_EQ(monitors.size(), 2u);

  std::vector<std::string> names;
  ASSERT_TRUE(AlternativeScreenCapturer::GetDeviceNames(&names));
  ASSERT_EQ(names.size(), 2u);
  win::MONITORINFOEXW info;
  EXPECT_FALSE(win::GetMonitorInfoW(monitors[1], &info)) << "a record without its size";
  info.cbSize = sizeof(info);
  ASSERT_TRUE(win::GetMonitorInfoW(monitors[1], &info));
  EXPECT_EQ(base::UTF16ToUTF8(info.szDevice), names[1]);
  EXPECT_EQ(names[1], "\\\\.\\DISPLAY2");
  // Edges again, not a size: 1920 + 1280 = 3200.
  EXPECT_EQ(info.rcMonitor, (win::RECT{1920, 0, 3200, 1024}));
  // The primary flag is clear, as this is the added display.
  EXPECT_EQ(info.dwFlags, 0u);
  EXPECT_EQ(DisplayIdFromMonitorInfo(info), second);

  AlternativeScreenCapturer::SetDeviceNamesFailForTesting(true);
  EXPECT_FALSE(AlternativeScreenCapturer::GetDeviceNames(&names));
  // The switch is set on the class, not on an object, so it would outlast this test.
  AlternativeScreenCapturer::SetDeviceNamesFailForTesting(false);
}

}  // namespace
}  // namespace content
