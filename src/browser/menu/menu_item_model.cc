/*
 * Turns an item's index into its command id, then uses that id to reach the stored texts or the
 * delegate, so answers follow the id and not the position. Showing and closing pass through the
 * toolkit's model before observers hear of them, while tree changes are announced only when
 * NotifyTreeChanged is called.
 */
#include "src/browser/menu/menu_item_model.h"

#include <utility>

namespace browser {

// The pointer is kept a second time in its derived type, since the base class's delegate type
// lacks the accelerator and hint questions.
MenuItemModel::MenuItemModel(MenuItemDelegate* delegate) : ui::SimpleMenuModel(delegate), delegate_(delegate) {}

MenuItemModel::~MenuItemModel() = default;

void MenuItemModel::AddSubMenu(int command_id, std::u16string label, MenuItemModel* submenu) {
  // The qualification is needed: an unqualified call would find this hiding form and recurse.
  ui::SimpleMenuModel::AddSubMenu(command_id, std::move(label), submenu);
}

void MenuItemModel::InsertSubMenuAt(size_t index, int command_id, std::u16string label, MenuItemModel* submenu) {
  ui::SimpleMenuModel::InsertSubMenuAt(index, command_id, std::move(label), submenu);
}

// If items 0 and 3 both have id 7, setting the note at 3 also changes what GetNoteAt(0) returns.
void MenuItemModel::SetNoteAt(size_t index, std::u16string text) { notes_.Set(GetCommandIdAt(index), std::move(text)); }
void MenuItemModel::SetTagAt(size_t index, std::u16string text) { tags_.Set(GetCommandIdAt(index), std::move(text)); }
void MenuItemModel::SetRemarkAt(size_t index, std::u16string text) {
  remarks_.Set(GetCommandIdAt(index), std::move(text));
}

const std::u16string& MenuItemModel::GetNoteAt(size_t index) const { return notes_.Get(GetCommandIdAt(index)); }
const std::u16string& MenuItemModel::GetRemarkAt(size_t index) const { return remarks_.Get(GetCommandIdAt(index)); }

bool MenuItemModel::QueryAcceleratorAt(size_t index, bool use_default, ui::Accelerator* accelerator) const {
  const int command_id = GetCommandIdAt(index);
  return delegate_ && delegate_->QueryAccelerator(command_id, use_default, accelerator);
}

bool MenuItemModel::AcceleratorWantedAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  // Without a delegate this is true but QueryAcceleratorAt is false, so CollectMenuShortcuts still
  // adds nothing.
  return !delegate_ || delegate_->IsAcceleratorWanted(command_id);
}

bool MenuItemModel::PresenterHintAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  return !delegate_ || delegate_->QueryPresenterHint(command_id);
}

MenuItemModel* MenuItemModel::NestedModelAt(size_t index) const {
  // Only the runtime's forms above add submenus to a runtime model.
  return static_cast<MenuItemModel*>(GetSubmenuModelAt(index));
}

bool MenuItemModel::GetAcceleratorAt(size_t index, ui::Accelerator* accelerator) const {
  // Defaults are allowed here as in CollectMenuShortcuts, so both read the same accelerator.
  return QueryAcceleratorAt(index, /*use_default=*/true, accelerator);
}

void MenuItemModel::MenuWillShow() {
  ui::SimpleMenuModel::MenuWillShow();
  for (MenuShowObserver& observer : observers_) observer.OnModelWillShow();
}

void MenuItemModel::MenuWillClose() {
  ui::SimpleMenuModel::MenuWillClose();
  for (MenuShowObserver& observer : observers_) observer.OnModelWillClose();
}

void MenuItemModel::NotifyTreeChanged() {
  for (MenuTreeObserver& observer : tree_observers_) observer.OnMenuTreeChanged();
}

}  // namespace browser
