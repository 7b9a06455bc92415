#pragma once

// The toolkit's menu model: an ordered list of items, each with a kind, a command id, a label, an optional
// radio group, icon and, for a submenu, the model it opens. A delegate answers whether a command is checked,
// enabled and visible, carries commands out and hears that the menu is about to show.
//
//   ui::SimpleMenuModel model(&delegate);
//   model.AddItem(kCopyCommand, u"Copy");
//   model.InsertCheckItemAt(0, kWrapCommand, u"Wrap");
//   model.AddSubMenu(kRecentCommand, u"Recent", &recent_model);
//   if (model.IsEnabledAt(0)) model.ActivatedAt(0, ui::EF_CONTROL_DOWN);
//
// An index outside the items is the caller's fault (CHECK).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/accelerators/accelerator.h"
#include "engine/ui/image.h"

namespace ui {

class SimpleMenuModel {
 public:
  // The toolkit's item kinds, with its numbers (4, a button item, is not made here).
  enum class ItemType { kCommand = 0, kCheck = 1, kRadio = 2, kSeparator = 3, kSubmenu = 5 };

  // The command id of separators.
  static constexpr int kSeparatorId = -1;
  // The separator kind of a plain line.
  static constexpr int kNormalSeparator = 0;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool IsCommandIdChecked(int command_id) const { return false; }
    virtual bool IsCommandIdEnabled(int command_id) const { return true; }
    virtual bool IsCommandIdVisible(int command_id) const { return true; }
    // `event_flags` are those of the action that chose the item (ui::EventFlags).
    virtual void ExecuteCommand(int command_id, int event_flags) = 0;
    // The menu is about to show; told before the model's own will-show handling ends.
    virtual void OnMenuWillShow() {}
  };

  // `delegate` may be null; it must outlive the model.
  explicit SimpleMenuModel(Delegate* delegate);
  SimpleMenuModel(const SimpleMenuModel&) = delete;
  SimpleMenuModel& operator=(const SimpleMenuModel&) = delete;
  virtual ~SimpleMenuModel();

  void AddItem(int command_id, std::u16string label);
  void AddSeparator();
  // `submenu` is not owned and must outlive its item.
  void AddSubMenu(int command_id, std::u16string label, SimpleMenuModel* submenu);

  // Insertions at `index`, at most the item count.
  void InsertItemAt(size_t index, int command_id, std::u16string label);
  void InsertCheckItemAt(size_t index, int command_id, std::u16string label);
  void InsertRadioItemAt(size_t index, int command_id, std::u16string label, int group_id);
  void InsertSeparatorAt(size_t index, int separator_kind);
  void InsertSubMenuAt(size_t index, int command_id, std::u16string label, SimpleMenuModel* submenu);
  void SetIcon(size_t index, const gfx::Image& icon);
  void Clear();

  size_t GetItemCount() const { return items_.size(); }
  std::optional<size_t> GetIndexOfCommandId(int command_id) const;
  ItemType GetTypeAt(size_t index) const;
  int GetCommandIdAt(size_t index) const;
  const std::u16string& GetLabelAt(size_t index) const;
  // -1 unless the item is a radio item.
  int GetGroupIdAt(size_t index) const;
  int GetSeparatorKindAt(size_t index) const;
  const gfx::Image& GetIconAt(size_t index) const;
  // Null unless the item is a submenu.
  SimpleMenuModel* GetSubmenuModelAt(size_t index) const;

  // The delegate's answers for the item's command: false, true and true without a delegate.
  bool IsItemCheckedAt(size_t index) const;
  bool IsEnabledAt(size_t index) const;
  bool IsVisibleAt(size_t index) const;
  // The item's accelerator, for a presenter to show; none in the toolkit's own model.
  virtual bool GetAcceleratorAt(size_t index, Accelerator* accelerator) const;
  // Carries out the item's command through the delegate.
  void ActivatedAt(size_t index, int event_flags);

  // A presenter tells the model that it opens and closes the menu.
  virtual void MenuWillShow();
  virtual void MenuWillClose();

 private:
  struct Item {
    ItemType type;
    int command_id;
    std::u16string label;
    int group_id = -1;
    int separator_kind = kNormalSeparator;
    gfx::Image icon;
    SimpleMenuModel* submenu = nullptr;
  };

  void InsertAt(size_t index, Item item);
  const Item& ItemAt(size_t index) const;

  Delegate* const delegate_;
  std::vector<Item> items_;
};

}  // namespace ui
