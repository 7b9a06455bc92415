/*
 * Creates the menu object for a script constructor call and opens or closes its popup through the
 * menu runner, which is given the window's id.
 */
#include "src/browser/menu/win/menu_win.h"

#include <utility>

#include "engine/ui/menus/menu_runner.h"
#include "src/browser/window/api/top_level_window.h"

namespace browser {

// static
binding::ScriptWrapperBase* MenuWin::New(binding::CallArguments* args) {
  auto* menu = new MenuWin();
  menu->AttachWrapperFromArgs(args);
  return menu;
}

void MenuWin::PresentIn(api::TopLevelWindow* window, int32_t x, int32_t y, int32_t item_index,
                        ui::MenuSourceType source, base::RepeatingClosure done) {
  ui::MenuRunner::Open(model(), window->id(), gfx::Point(x, y), item_index, source,
                       KeepAliveUntil(base::OnceClosure(std::move(done))));
}

void MenuWin::DismissIn(int32_t window_id) { ui::MenuRunner::Close(window_id); }

}  // namespace browser
