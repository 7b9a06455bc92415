/*
 * Supplies the Windows definition of the platform-neutral PlatformWindow::Create, so callers get a
 * PlatformWindowWin without naming that class.
 */
#include <memory>

#include "src/binding/dictionary.h"
#include "src/browser/window/platform_window.h"
#include "src/browser/window/platform_window_options.h"
#include "src/platform/win/platform_window_win.h"

namespace browser {

namespace {

// Screen DIPs; the general options move the window from here.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::Create(OpenWindowList* window_list, binding::Dictionary& options,
                                                       PlatformWindow* parent) {
  // The options reader learns only whether a parent exists, while the window receives the pointer
  // itself. The default rectangle starts at 0,0 and measures 800 by 600.
  return std::make_unique<platform_win::PlatformWindowWin>(window_list,
                                                           ReadConstructionOptions(options, parent != nullptr), parent,
                                                           gfx::Rect(0, 0, kDefaultWidth, kDefaultHeight));
}

}  // namespace browser
