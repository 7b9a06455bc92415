#pragma once

// The simulated system's menus: a window's popup menu and a window's menu bar. Nothing is drawn; a popup stays
// open until a test control chooses an item or dismisses it, or its owner closes it.
//
//   ui::MenuRunner::Open(&model, window_id, {10, 20}, /*item_index=*/-1, ui::MenuSourceType::kMouse, done);
//   ui::MenuRunnerTestControls::Choose(window_id, {2, 0});   // opens item 2's submenu, chooses its item 0
//
// Opening a level (the popup itself, or a submenu) tells its model that it will show. Closing, on a choice or
// a dismissal, tells each open level that it will close, innermost first; then, on a choice, the chosen item
// is activated (with the flags of a left click), and last the popup's done callback runs. A menu bar's click
// goes the same way, without a done callback.
//
// A model that goes away while a popup shows it is forgotten (ForgetModel): the popup ends without notices
// and its done callback is dropped. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/menu_source_type.h"
#include "engine/ui/menus/simple_menu_model.h"

namespace ui {

class MenuRunner {
 public:
  // Opens `model` as the popup of the window `window_id`; a popup that window shows already is dismissed
  // first. `item_index` is the item to place at the position (-1: none).
  static void Open(SimpleMenuModel* model, int32_t window_id, const gfx::Point& position, int32_t item_index,
                   MenuSourceType source, base::OnceClosure done);
  // Dismisses the popup of the window; false when it shows none.
  static bool Close(int32_t window_id);
  // The model is going away: every popup showing it ends at once, without notices.
  static void ForgetModel(const SimpleMenuModel* model);
  // A click on a window's menu bar `bar` along `path` (indexes, the last one the item chosen): the submenus
  // on the way open, then close innermost first, then the item runs. False when the path leads to no enabled
  // item that is not a submenu or a separator.
  static bool ClickMenuBar(SimpleMenuModel* bar, const std::vector<size_t>& path);
};

// What a presenter lays out of one item.
struct MenuItemView {
  SimpleMenuModel::ItemType type;
  std::u16string label;
  bool visible;
  bool enabled;
  bool checked;  // check and radio items only; false for the others
  std::u16string shortcut_text;
};

struct MenuPopupView {
  int32_t window_id;
  gfx::Point position;
  int32_t item_index;
  MenuSourceType source;
  // The open levels, the popup's own first: each as its presenter reads it.
  std::vector<std::vector<MenuItemView>> levels;
};

// Test builds' user actions on the popups.
class MenuRunnerTestControls {
 public:
  // The open popups, in the order they were opened; reading them asks the models' delegates.
  static std::vector<MenuPopupView> List();
  // Opens the submenus along `path` in the window's popup (the levels beyond it close first).
  static bool OpenSubmenus(int32_t window_id, const std::vector<size_t>& path);
  // Chooses the item at `path` (the submenus before it open on the way).
  static bool Choose(int32_t window_id, const std::vector<size_t>& path);
  static bool Dismiss(int32_t window_id) { return MenuRunner::Close(window_id); }
};

}  // namespace ui
