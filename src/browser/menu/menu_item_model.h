#pragma once

// The runtime's menu model: the toolkit's model whose delegate also answers the runtime's own questions about
// each command (its accelerator, whether the accelerator works, the presenter hint), with a note, a tag and a
// remark per command id, and observers told when the menu is about to show and to close. Submenus of a
// runtime model are runtime models.
//
//   browser::MenuItemModel model(&menu);   // the menu object is the delegate
//   ui::Accelerator accelerator;
//   if (model.AcceleratorWantedAt(0) && model.QueryAcceleratorAt(0, /*use_default=*/true, &accelerator)) ...
//
// Main thread only.

#include <cstddef>
#include <string>

#include "engine/base/checked_observer.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/ui/accelerators/accelerator.h"
#include "engine/ui/menus/simple_menu_model.h"
#include "src/browser/menu/menu_item_text_table.h"

namespace browser {

class MenuItemDelegate : public ui::SimpleMenuModel::Delegate {
 public:
  // True when an accelerator for the command was written to `accelerator`; `use_default` asks for the
  // command's default accelerator when it has none of its own.
  virtual bool QueryAccelerator(int command_id, bool use_default, ui::Accelerator* accelerator) const = 0;
  // Whether the command's accelerator works as a shortcut (and is shown).
  virtual bool IsAcceleratorWanted(int command_id) const = 0;
  // A hint for the platform's presenters; what it means is theirs.
  virtual bool QueryPresenterHint(int command_id) const { return true; }
};

class MenuShowObserver : public base::CheckedObserver {
 public:
  virtual void OnModelWillShow() = 0;
  virtual void OnModelWillClose() = 0;
};

// Told when items were inserted into or cleared from a menu or one of its submenus (the menu's owner tells
// the root's model), so that what was read from the tree (a shortcut map) is read again.
class MenuTreeObserver : public base::CheckedObserver {
 public:
  virtual void OnMenuTreeChanged() = 0;
};

class MenuItemModel : public ui::SimpleMenuModel {
 public:
  // `delegate` may be null; it must outlive the model.
  explicit MenuItemModel(MenuItemDelegate* delegate);
  ~MenuItemModel() override;

  // Hide the toolkit's forms: a runtime model's submenus are runtime models.
  void AddSubMenu(int command_id, std::u16string label, MenuItemModel* submenu);
  void InsertSubMenuAt(size_t index, int command_id, std::u16string label, MenuItemModel* submenu);

  void SetNoteAt(size_t index, std::u16string text);
  void SetTagAt(size_t index, std::u16string text);
  void SetRemarkAt(size_t index, std::u16string text);
  // The empty text when none was set for the item's command id.
  const std::u16string& GetNoteAt(size_t index) const;
  const std::u16string& GetRemarkAt(size_t index) const;

  // The delegate's answer for the item's command; false without a delegate, `accelerator` then untouched.
  bool QueryAcceleratorAt(size_t index, bool use_default, ui::Accelerator* accelerator) const;
  // The delegate's answers for the item's command; true without a delegate.
  bool AcceleratorWantedAt(size_t index) const;
  bool PresenterHintAt(size_t index) const;
  // The submenu of the item at `index`; null unless it is a submenu.
  MenuItemModel* NestedModelAt(size_t index) const;

  // ui::SimpleMenuModel: the presenters show the item's accelerator.
  bool GetAcceleratorAt(size_t index, ui::Accelerator* accelerator) const override;
  // The toolkit's handling first, then the observers in the order they were added.
  void MenuWillShow() override;
  void MenuWillClose() override;

  void AddObserver(MenuShowObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(MenuShowObserver* observer) { observers_.RemoveObserver(observer); }
  void AddTreeObserver(MenuTreeObserver* observer) { tree_observers_.AddObserver(observer); }
  void RemoveTreeObserver(MenuTreeObserver* observer) { tree_observers_.RemoveObserver(observer); }
  void NotifyTreeChanged();

  base::WeakPtr<MenuItemModel> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  MenuItemDelegate* const delegate_;
  MenuItemTextTable notes_;
  MenuItemTextTable tags_;
  MenuItemTextTable remarks_;
  base::ObserverList<MenuShowObserver> observers_;
  base::ObserverList<MenuTreeObserver> tree_observers_;
  // First to go: pending holders of weak pointers see the model gone before anything else of it is.
  base::WeakPtrFactory<MenuItemModel> weak_factory_{this};
};

}  // namespace browser
