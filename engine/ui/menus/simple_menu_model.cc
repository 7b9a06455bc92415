/*
 * Holds a menu's items in one vector and answers a presenter's questions about them by index.
 * Insertions all end in InsertAt and the per-item getters all go through ItemAt, which keeps the
 * range checks in few places. Whether an item is checked, enabled or visible isn't stored: the
 * model looks up the item's command id and asks the delegate at that moment, and a chosen item
 * travels the same way to ExecuteCommand.
 */
#include "engine/ui/menus/simple_menu_model.h"

#include <utility>

#include "engine/base/logging.h"

namespace ui {

SimpleMenuModel::SimpleMenuModel(Delegate* delegate) : delegate_(delegate) {}

SimpleMenuModel::~SimpleMenuModel() = default;

void SimpleMenuModel::AddItem(int command_id, std::u16string label) {
  InsertItemAt(items_.size(), command_id, std::move(label));
}

void SimpleMenuModel::AddSeparator() { InsertSeparatorAt(items_.size(), kNormalSeparator); }

void SimpleMenuModel::AddSubMenu(int command_id, std::u16string label, SimpleMenuModel* submenu) {
  InsertSubMenuAt(items_.size(), command_id, std::move(label), submenu);
}

void SimpleMenuModel::InsertItemAt(size_t index, int command_id, std::u16string label) {
  // Fields not named here keep the defaults declared in Item: group -1, a normal separator kind,
  // an empty icon and no submenu.
  InsertAt(index, {.type = ItemType::kCommand, .command_id = command_id, .label = std::move(label)});
}

void SimpleMenuModel::InsertCheckItemAt(size_t index, int command_id, std::u16string label) {
  InsertAt(index, {.type = ItemType::kCheck, .command_id = command_id, .label = std::move(label)});
}

void SimpleMenuModel::InsertRadioItemAt(size_t index, int command_id, std::u16string label, int group_id) {
  InsertAt(index,
           {.type = ItemType::kRadio, .command_id = command_id, .label = std::move(label), .group_id = group_id});
}

void SimpleMenuModel::InsertSeparatorAt(size_t index, int separator_kind) {
  // Separators all share kSeparatorId, so looking that id up finds just the first of them.
  InsertAt(index, {.type = ItemType::kSeparator, .command_id = kSeparatorId, .separator_kind = separator_kind});
}

void SimpleMenuModel::InsertSubMenuAt(size_t index, int command_id, std::u16string label, SimpleMenuModel* submenu) {
  // Refusing null here means that an item of kind kSubmenu has a model to open.
  CHECK(submenu);
  InsertAt(index,
           {.type = ItemType::kSubmenu, .command_id = command_id, .label = std::move(label), .submenu = submenu});
}

void SimpleMenuModel::InsertAt(size_t index, Item item) {
  // An index equal to the count is allowed and appends, which the Add methods rely on: with 3
  // items, 3 is accepted and 4 stops the process.
  CHECK_LE(index, items_.size());
  // Later items move up by one, so indexes and label or icon references taken before an insertion
  // must be fetched again.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void SimpleMenuModel::SetIcon(size_t index, const gfx::Image& icon) {
  CHECK_LT(index, items_.size());
  items_[index].icon = icon;
}

// Submenu models are plain pointers, so clearing drops the items and leaves those models alive.
void SimpleMenuModel::Clear() { items_.clear(); }

std::optional<size_t> SimpleMenuModel::GetIndexOfCommandId(int command_id) const {
  for (size_t index = 0; index < items_.size(); ++index) {
    // Ids aren't required to be unique; the lowest index wins.
    if (items_[index].command_id == command_id) return index;
  }
  return std::nullopt;
}

const SimpleMenuModel::Item& SimpleMenuModel::ItemAt(size_t index) const {
  CHECK_LT(index, items_.size());
  return items_[index];
}

SimpleMenuModel::ItemType SimpleMenuModel::GetTypeAt(size_t index) const { return ItemAt(index).type; }
int SimpleMenuModel::GetCommandIdAt(size_t index) const { return ItemAt(index).command_id; }
const std::u16string& SimpleMenuModel::GetLabelAt(size_t index) const { return ItemAt(index).label; }
int SimpleMenuModel::GetGroupIdAt(size_t index) const { return ItemAt(index).group_id; }
int SimpleMenuModel::GetSeparatorKindAt(size_t index) const { return ItemAt(index).separator_kind; }
const gfx::Image& SimpleMenuModel::GetIconAt(size_t index) const { return ItemAt(index).icon; }
SimpleMenuModel* SimpleMenuModel::GetSubmenuModelAt(size_t index) const { return ItemAt(index).submenu; }

bool SimpleMenuModel::IsItemCheckedAt(size_t index) const {
  // Reading the id first checks the index even when there is no delegate to ask.
  const int command_id = GetCommandIdAt(index);
  return delegate_ && delegate_->IsCommandIdChecked(command_id);
}

bool SimpleMenuModel::IsEnabledAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  return !delegate_ || delegate_->IsCommandIdEnabled(command_id);
}

bool SimpleMenuModel::IsVisibleAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  return !delegate_ || delegate_->IsCommandIdVisible(command_id);
}

bool SimpleMenuModel::GetAcceleratorAt(size_t index, Accelerator* /*accelerator*/) const {
  // Called for its range check alone.
  ItemAt(index);
  return false;
}

void SimpleMenuModel::ActivatedAt(size_t index, int event_flags) {
  // The id is copied out, so no reference into the items is held while the delegate runs, even if
  // it rebuilds the menu. Enabled state isn't consulted; callers ask IsEnabledAt beforehand.
  const int command_id = GetCommandIdAt(index);
  if (delegate_) delegate_->ExecuteCommand(command_id, event_flags);
}

void SimpleMenuModel::MenuWillShow() {
  if (delegate_) delegate_->OnMenuWillShow();
}

void SimpleMenuModel::MenuWillClose() {}

}  // namespace ui
