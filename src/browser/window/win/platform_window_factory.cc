#include <memory>

#include "src/binding/dictionary.h"
#include "src/browser/window/platform_window.h"
#include "src/browser/window/platform_window_options.h"
#include "src/browser/window/win/platform_window_win.h"

namespace browser {

namespace {

// Screen DIPs, unless the options give the window's own; the general options move the window from there.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// The size the options ask for; a missing, non-integer or non-positive side keeps its default.
gfx::Size InitialSize(binding::Dictionary& options) {
  int32_t width = 0;
  int32_t height = 0;
  if (!options.Get("width", &width) || width <= 0) width = kDefaultWidth;
  if (!options.Get("height", &height) || height <= 0) height = kDefaultHeight;
  return gfx::Size(width, height);
}

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::Create(OpenWindowList* window_list, binding::Dictionary& options,
                                                       PlatformWindow* parent) {
  return std::make_unique<browser::PlatformWindowWin>(window_list, ReadConstructionOptions(options, parent != nullptr),
                                                      parent, gfx::Rect(gfx::Point(), InitialSize(options)));
}

}  // namespace browser
