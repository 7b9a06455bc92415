/*
 * Turns one walk over the system's windows into a list of sources with drawn thumbnails. Update
 * calls Refresh at once, which rebuilds sources_ from the visible windows or from the displays,
 * and Reply runs the caller's callback in a later task. Window colours sit in one map for the
 * whole process, so a colour given to SetWindowCaptureColor shows at a list's next Update.
 */
#include "engine/content/browser/desktop_media_list.h"

#include <algorithm>
#include <map>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/gfx/canvas.h"
#include "engine/ui/gfx/png_codec.h"
#include "engine/ui/gfx/rect_f.h"
#include "engine/win/window.h"

namespace content {

namespace {

constexpr uint32_t kDefaultWindowColor = 0xFFFFFFFF;

// Shared by all lists without a lock; Update and SetWindowCaptureColor both check for the main
// thread.
std::map<win::HWND, uint32_t>& WindowColors() {
  static base::NoDestructor<std::map<win::HWND, uint32_t>> colors;
  return *colors;
}

struct WindowInfo {
  win::HWND handle;
  gfx::Rect bounds;  // pixels
  std::string title;
  uint32_t color;
};

std::vector<WindowInfo> VisibleTopLevelWindows() {
  std::vector<win::HWND> handles;
  win::EnumWindows(
      [](win::HWND window, win::LPARAM data) -> win::BOOL {
        // The callback is a plain function pointer and can capture nothing, so the vector travels
        // through the LPARAM.
        reinterpret_cast<std::vector<win::HWND>*>(data)->push_back(window);
        // A nonzero result keeps the enumeration going; 0 would end it at this window.
        return 1;
      },
      reinterpret_cast<win::LPARAM>(&handles));
  std::vector<WindowInfo> windows;
  auto& colors = WindowColors();
  // Colours of windows that have gone are dropped here, where the window list is walked anyway.
  std::erase_if(colors, [](const auto& entry) { return !win::IsWindow(entry.first); });
  for (win::HWND handle : handles) {
    if (!win::IsWindowVisible(handle)) continue;
    win::RECT rect;
    win::GetWindowRect(handle, &rect);
    gfx::Rect bounds;
    bounds.SetByBounds(rect.left, rect.top, rect.right, rect.bottom);
    auto color = colors.find(handle);
    windows.push_back(
        {handle, bounds, win::GetWindowText(handle), color == colors.end() ? kDefaultWindowColor : color->second});
  }
  return windows;
}

// Where `area` (pixels) lands when scaled to fit `size`, centred: the scale and the offset.
struct Fit {
  float scale;
  float x;
  float y;
};

// The offset also takes out the area's own origin, so Place can be given unshifted pixel
// rectangles. An area at (100, 0) of 200x100 in a 150x100 thumbnail gets scale min(0.75, 1) =
// 0.75, x = 0 - 75 = -75 and y = 12.5 - 0, which puts the area itself at (0, 12.5) with size
// 150x75.
Fit FitInto(const gfx::Rect& area, const gfx::Size& size) {
  // Avoids a division by zero; with scale 0 whatever is placed shrinks to nothing.
  if (area.width() <= 0 || area.height() <= 0) return {0, 0, 0};
  const float scale = std::min(static_cast<float>(size.width()) / static_cast<float>(area.width()),
                               static_cast<float>(size.height()) / static_cast<float>(area.height()));
  return {scale, (size.width() - area.width() * scale) / 2 - area.x() * scale,
          (size.height() - area.height() * scale) / 2 - area.y() * scale};
}

gfx::RectF Place(const gfx::Rect& rect, const Fit& fit) {
  return gfx::RectF(rect.x() * fit.scale + fit.x, rect.y() * fit.scale + fit.y, rect.width() * fit.scale,
                    rect.height() * fit.scale);
}

// Gives an empty image when either the bitmap or the PNG encoding fails.
gfx::Image ToImage(const gfx::Canvas& canvas) {
  std::optional<gfx::Bitmap> bitmap = canvas.ToBitmap();
  if (!bitmap) return gfx::Image();
  std::optional<std::vector<uint8_t>> png = gfx::PngCodec::Encode(*bitmap);
  if (!png) return gfx::Image();
  return gfx::Image::CreateFrom1xPNGBytes(base::MakeRefCounted<base::RefCountedBytes>(std::move(*png)));
}

gfx::Image DrawWindow(const WindowInfo& window, const gfx::Size& size) {
  if (size.IsEmpty()) return gfx::Image();
  gfx::Canvas canvas(size);
  canvas.FillRect(Place(window.bounds, FitInto(window.bounds, size)), window.color);
  return ToImage(canvas);
}

gfx::Image DrawScreen(const gfx::Rect& screen, const std::vector<WindowInfo>& windows, const gfx::Size& size) {
  if (size.IsEmpty()) return gfx::Image();
  gfx::Canvas canvas(size);
  const Fit fit = FitInto(screen, size);
  canvas.FillRect(Place(screen, fit), kDesktopThumbnailColor);
  // Oldest first, so that newer windows lie on top; the canvas clips what lies off this screen.
  for (const WindowInfo& window : windows) {
    // Cut to the screen before scaling, so that a window reaching past the screen's edge does not
    // spill into the bands the centring leaves around it.
    gfx::Rect visible = window.bounds;
    visible.Intersect(screen);
    if (!visible.IsEmpty()) canvas.FillRect(Place(visible, fit), window.color);
  }
  return ToImage(canvas);
}

}  // namespace

DesktopMediaList::DesktopMediaList(Type type) : type_(type) {}
DesktopMediaList::~DesktopMediaList() = default;

void DesktopMediaList::Update(base::OnceCallback<void(DesktopMediaList*)> callback) {
  DCHECK_ON_MAIN_THREAD();
  // The sources are current as soon as Update returns; only the callback waits for a task, so it
  // never runs inside the caller's own call.
  Refresh();
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&DesktopMediaList::Reply, weak_factory_.GetWeakPtr(), std::move(callback)));
}

void DesktopMediaList::Reply(base::OnceCallback<void(DesktopMediaList*)> callback) { std::move(callback).Run(this); }

void DesktopMediaList::Refresh() {
  sources_.clear();
  const std::vector<WindowInfo> windows = VisibleTopLevelWindows();
  if (type_ == Type::kWindow) {
    for (const WindowInfo& window : windows) {
      sources_.push_back({DesktopMediaID{DesktopMediaID::Type::kWindow,
                                         static_cast<int64_t>(reinterpret_cast<uintptr_t>(window.handle)), 0},
                          base::UTF8ToUTF16(window.title), DrawWindow(window, thumbnail_size_)});
    }
    return;
  }
  display::Screen* screen = display::Screen::Get();
  if (!screen) return;
  const std::vector<display::Display>& displays = screen->GetAllDisplays();
  // The first screen gets id 0, the same number as kNullId, and is still a real source because
  // is_null() looks at the type alone. Its name counts from one: id 0 is "Screen 1".
  for (size_t i = 0; i < displays.size(); ++i) {
    // A screen's id is its position among the displays, as screen capturers number them.
    sources_.push_back({DesktopMediaID{DesktopMediaID::Type::kScreen, static_cast<int64_t>(i), 0}, ScreenSourceName(i),
                        DrawScreen(screen->GetBoundsInPixels(displays[i]), windows, thumbnail_size_)});
  }
}

void SetWindowCaptureColor(win::HWND window, std::optional<uint32_t> argb) {
  DCHECK_ON_MAIN_THREAD();
  if (argb) {
    WindowColors()[window] = *argb;
  } else {
    WindowColors().erase(window);
  }
}

std::u16string ScreenSourceName(size_t index) { return u"Screen " + base::UTF8ToUTF16(std::to_string(index + 1)); }

}  // namespace content
