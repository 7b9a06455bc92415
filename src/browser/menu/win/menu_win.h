#pragma once

// The Windows half of the menu object: `new CommandMenu()` makes one, and it shows the menu as a window's popup
// through the system's menus (engine/ui/menus/menu_runner.h), at most one popup per window. The popup's done
// callback runs once it has closed, the object kept alive until then.

#include <cstdint>

#include "src/binding/call_arguments.h"
#include "src/binding/script_wrapper_base.h"
#include "src/browser/menu/api/menu.h"

namespace browser {

class MenuWin : public api::Menu {
 public:
  // The class's constructor callback.
  static binding::ScriptWrapperBase* New(binding::CallArguments* args);

  // api::Menu:
  void PresentIn(api::TopLevelWindow* window, int32_t x, int32_t y, int32_t item_index, ui::MenuSourceType source,
                 base::RepeatingClosure done) override;
  void DismissIn(int32_t window_id) override;

 private:
  MenuWin() = default;
};

}  // namespace browser
