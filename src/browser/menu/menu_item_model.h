#pragma once

// The runtime's menu model: the toolkit's model whose delegate also answers the runtime's own questions about
// each command's accelerator. Submenus of a runtime model are runtime models.
//
//   browser::MenuItemModel model(&menu);   // the menu object is the delegate
//   ui::Accelerator accelerator;
//   if (model.AcceleratorWantedAt(0) && model.QueryAcceleratorAt(0, /*use_default=*/true, &accelerator)) ...

#include <cstddef>
#include <string>

#include "engine/ui/accelerators/accelerator.h"
#include "engine/ui/menus/simple_menu_model.h"

namespace browser {

class MenuItemDelegate : public ui::SimpleMenuModel::Delegate {
 public:
  // True when an accelerator for the command was written to `accelerator`; `use_default` asks for the
  // command's default accelerator when it has none of its own.
  virtual bool QueryAccelerator(int command_id, bool use_default, ui::Accelerator* accelerator) const = 0;
  // Whether the command's accelerator works as a shortcut (and is shown).
  virtual bool IsAcceleratorWanted(int command_id) const = 0;
};

class MenuItemModel : public ui::SimpleMenuModel {
 public:
  // `delegate` may be null; it must outlive the model.
  explicit MenuItemModel(MenuItemDelegate* delegate);
  ~MenuItemModel() override;

  // Hides the toolkit's form: a runtime model's submenus are runtime models.
  void AddSubMenu(int command_id, std::u16string label, MenuItemModel* submenu);

  // The delegate's answer for the item's command; false without a delegate, `accelerator` then untouched.
  bool QueryAcceleratorAt(size_t index, bool use_default, ui::Accelerator* accelerator) const;
  // The delegate's answer for the item's command; true without a delegate.
  bool AcceleratorWantedAt(size_t index) const;
  // The submenu of the item at `index`; null unless it is a submenu.
  MenuItemModel* NestedModelAt(size_t index) const;

 private:
  MenuItemDelegate* const delegate_;
};

}  // namespace browser
