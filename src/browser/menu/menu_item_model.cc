#include "src/browser/menu/menu_item_model.h"

#include <utility>

namespace browser {

MenuItemModel::MenuItemModel(MenuItemDelegate* delegate) : ui::SimpleMenuModel(delegate), delegate_(delegate) {}

MenuItemModel::~MenuItemModel() = default;

void MenuItemModel::AddSubMenu(int command_id, std::u16string label, MenuItemModel* submenu) {
  ui::SimpleMenuModel::AddSubMenu(command_id, std::move(label), submenu);
}

bool MenuItemModel::QueryAcceleratorAt(size_t index, bool use_default, ui::Accelerator* accelerator) const {
  const int command_id = GetCommandIdAt(index);
  return delegate_ && delegate_->QueryAccelerator(command_id, use_default, accelerator);
}

bool MenuItemModel::AcceleratorWantedAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  return !delegate_ || delegate_->IsAcceleratorWanted(command_id);
}

MenuItemModel* MenuItemModel::NestedModelAt(size_t index) const {
  // Only AddSubMenu above adds submenus to a runtime model.
  return static_cast<MenuItemModel*>(GetSubmenuModelAt(index));
}

}  // namespace browser
