#pragma once

// The accelerators of a menu and all its submenus in one ordered map, so that a key press costs one lookup:
//
//   browser::MenuShortcutMap shortcuts;
//   browser::CollectMenuShortcuts(&shortcuts, &menu_model);
//   if (browser::RunMenuShortcut(shortcuts, pressed)) return;  // an enabled item took the key
//
// The map holds models and indexes: it is collected again (cleared first) whenever a menu changes.

#include <cstddef>
#include <map>

#include "engine/ui/accelerators/accelerator.h"
#include "src/browser/menu/menu_item_model.h"

namespace browser {

struct MenuShortcutTarget {
  size_t index;
  MenuItemModel* model;  // not owned
};

using MenuShortcutMap = std::map<ui::Accelerator, MenuShortcutTarget>;

// Adds the accelerators of `model` and of its submenus, depth first in item order: of items with equal
// accelerators the last visited wins. Entries are never removed.
void CollectMenuShortcuts(MenuShortcutMap* map, MenuItemModel* model);

// Activates the item `accelerator` belongs to, with the accelerator's modifiers as event flags; false when no
// item has it or the item is not enabled.
bool RunMenuShortcut(const MenuShortcutMap& map, const ui::Accelerator& accelerator);

}  // namespace browser
