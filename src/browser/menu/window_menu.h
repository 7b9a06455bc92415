#pragma once

// A window's menu: the model set on the window and the shortcut map of its tree, collected when the menu is
// set and again whenever items are inserted into or cleared from the tree, so that a key press is one lookup.
//
//   window_menu.Set(&menu_model);                       // collected now
//   if (window_menu.RunShortcut(pressed)) return;       // an enabled item of the tree took the key
//
// The model is its owner's (the menu object the window object keeps), held here weakly. Main thread only.

#include "engine/base/memory/weak_ptr.h"
#include "engine/ui/accelerators/accelerator.h"
#include "src/browser/menu/menu_item_model.h"
#include "src/browser/menu/menu_shortcut_map.h"

namespace browser {

class WindowMenu : public MenuTreeObserver {
 public:
  WindowMenu();
  WindowMenu(const WindowMenu&) = delete;
  WindowMenu& operator=(const WindowMenu&) = delete;
  ~WindowMenu() override;

  // Null takes the menu away.
  void Set(MenuItemModel* model);
  MenuItemModel* model() const { return model_.get(); }

  // Runs the item of the tree whose accelerator this is; false when none is enabled for it.
  bool RunShortcut(const ui::Accelerator& accelerator);

 private:
  // MenuTreeObserver:
  void OnMenuTreeChanged() override;

  base::WeakPtr<MenuItemModel> model_;
  MenuShortcutMap shortcuts_;
};

}  // namespace browser
