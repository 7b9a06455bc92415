#include "src/browser/menu/menu_shortcut_map.h"

namespace browser {

void CollectMenuShortcuts(MenuShortcutMap* map, MenuItemModel* model) {
  for (size_t index = 0; index < model->GetItemCount(); ++index) {
    if (model->GetTypeAt(index) == ui::SimpleMenuModel::ItemType::kSubmenu) {
      CollectMenuShortcuts(map, model->NestedModelAt(index));
      continue;
    }
    ui::Accelerator accelerator;
    if (model->AcceleratorWantedAt(index) && model->QueryAcceleratorAt(index, /*use_default=*/true, &accelerator)) {
      map->insert_or_assign(accelerator, MenuShortcutTarget{index, model});
    }
  }
}

bool RunMenuShortcut(const MenuShortcutMap& map, const ui::Accelerator& accelerator) {
  auto found = map.find(accelerator);
  if (found == map.end()) return false;
  // A map is collected again after each change of its own tree, but a submenu moved into another tree may
  // have changed since; and asking whether the item is enabled runs script, which may change the items.
  const MenuShortcutTarget target = found->second;
  if (target.index >= target.model->GetItemCount() || !target.model->IsEnabledAt(target.index)) return false;
  if (target.index >= target.model->GetItemCount()) return false;
  target.model->ActivatedAt(target.index, ui::EventFlagsFromAccelerator(accelerator));
  return true;
}

}  // namespace browser
