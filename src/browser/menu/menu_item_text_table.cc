/*
 * Keeps the entries sorted by having both lookup and insertion use the same binary search.
 */
#include "src/browser/menu/menu_item_text_table.h"

#include <algorithm>
#include <utility>

namespace browser {

namespace {

bool IdLess(const MenuItemTextTable::Entry& entry, int32_t command_id) { return entry.command_id < command_id; }

}  // namespace

void MenuItemTextTable::Set(int32_t command_id, std::u16string text) {
  auto entry = std::lower_bound(entries_.begin(), entries_.end(), command_id, IdLess);
  // With ids 2, 5 and 9, setting 7 stops at 9 and inserts before it; setting 5 finds its entry and
  // only replaces the text.
  if (entry == entries_.end() || entry->command_id != command_id) {
    entry = entries_.insert(entry, Entry{command_id, {}});
  }
  entry->text = std::move(text);
}

const std::u16string& MenuItemTextTable::Get(int32_t command_id) const {
  // Static because a reference to it is returned.
  static const std::u16string kEmpty;
  auto entry = std::lower_bound(entries_.begin(), entries_.end(), command_id, IdLess);
  return entry != entries_.end() && entry->command_id == command_id ? entry->text : kEmpty;
}

}  // namespace browser
