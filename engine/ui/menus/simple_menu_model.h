#pragma once

// The toolkit's menu model: an ordered list of items, each with a kind, a command id, a label and, for a
// submenu, the model it opens. A delegate answers whether a command is enabled and carries commands out.
//
//   ui::SimpleMenuModel model(&delegate);
//   model.AddItem(kCopyCommand, u"Copy");
//   model.AddSubMenu(kRecentCommand, u"Recent", &recent_model);
//   if (model.IsEnabledAt(0)) model.ActivatedAt(0, ui::EF_CONTROL_DOWN);
//
// An index outside the items is the caller's fault (CHECK).

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

class SimpleMenuModel {
 public:
  // The toolkit's item kinds, with its numbers (4, a button item, is not made here).
  enum class ItemType { kCommand = 0, kCheck = 1, kRadio = 2, kSeparator = 3, kSubmenu = 5 };

  // The command id of separators.
  static constexpr int kSeparatorId = -1;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool IsCommandIdEnabled(int command_id) const { return true; }
    // `event_flags` are those of the action that chose the item (ui::EventFlags).
    virtual void ExecuteCommand(int command_id, int event_flags) = 0;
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
  void Clear();

  size_t GetItemCount() const { return items_.size(); }
  ItemType GetTypeAt(size_t index) const;
  int GetCommandIdAt(size_t index) const;
  const std::u16string& GetLabelAt(size_t index) const;
  // Null unless the item is a submenu.
  SimpleMenuModel* GetSubmenuModelAt(size_t index) const;

  // The delegate's answer for the item's command; true without a delegate.
  bool IsEnabledAt(size_t index) const;
  // Carries out the item's command through the delegate.
  void ActivatedAt(size_t index, int event_flags);

 private:
  struct Item {
    ItemType type;
    int command_id;
    std::u16string label;
    SimpleMenuModel* submenu;
  };

  const Item& ItemAt(size_t index) const;

  Delegate* const delegate_;
  std::vector<Item> items_;
};

}  // namespace ui
