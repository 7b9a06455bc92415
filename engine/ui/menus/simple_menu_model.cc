#include "engine/ui/menus/simple_menu_model.h"

#include <utility>

#include "engine/base/logging.h"

namespace ui {

SimpleMenuModel::SimpleMenuModel(Delegate* delegate) : delegate_(delegate) {}

SimpleMenuModel::~SimpleMenuModel() = default;

void SimpleMenuModel::AddItem(int command_id, std::u16string label) {
  items_.push_back({ItemType::kCommand, command_id, std::move(label), nullptr});
}

void SimpleMenuModel::AddSeparator() { items_.push_back({ItemType::kSeparator, kSeparatorId, {}, nullptr}); }

void SimpleMenuModel::AddSubMenu(int command_id, std::u16string label, SimpleMenuModel* submenu) {
  CHECK(submenu);
  items_.push_back({ItemType::kSubmenu, command_id, std::move(label), submenu});
}

void SimpleMenuModel::Clear() { items_.clear(); }

const SimpleMenuModel::Item& SimpleMenuModel::ItemAt(size_t index) const {
  CHECK_LT(index, items_.size());
  return items_[index];
}

SimpleMenuModel::ItemType SimpleMenuModel::GetTypeAt(size_t index) const { return ItemAt(index).type; }
int SimpleMenuModel::GetCommandIdAt(size_t index) const { return ItemAt(index).command_id; }
const std::u16string& SimpleMenuModel::GetLabelAt(size_t index) const { return ItemAt(index).label; }
SimpleMenuModel* SimpleMenuModel::GetSubmenuModelAt(size_t index) const { return ItemAt(index).submenu; }

bool SimpleMenuModel::IsEnabledAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  return !delegate_ || delegate_->IsCommandIdEnabled(command_id);
}

void SimpleMenuModel::ActivatedAt(size_t index, int event_flags) {
  const int command_id = GetCommandIdAt(index);
  if (delegate_) delegate_->ExecuteCommand(command_id, event_flags);
}

}  // namespace ui
