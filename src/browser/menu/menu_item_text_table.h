#pragma once

// One text per command id (a menu item's note, tag or remark), kept in ascending order of command id so that a
// lookup is a binary search. Texts follow the command id, not the item: two items with one id share them, and
// entries are never removed, so an item made again under an old id finds its old texts.

#include <cstdint>
#include <string>
#include <vector>

namespace browser {

class MenuItemTextTable {
 public:
  struct Entry {
    int32_t command_id;
    std::u16string text;
  };

  // Replaces the text of `command_id`, adding its entry in order when it has none.
  void Set(int32_t command_id, std::u16string text);
  // The empty text for an id without an entry.
  const std::u16string& Get(int32_t command_id) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace browser
