/*
 * Keeps inserted sheets in insertion order under generated keys.
 */
#include "engine/renderer/web/style_sheets.h"

#include <algorithm>

namespace web {

std::string InsertedStyleSheets::Insert(std::string_view css, StyleSheetOrigin origin) {
  // Shared by all instances and not reset by Clear, so a key is not reused:
  // "inserted-style-sheet-1", then "-2".
  static uint64_t next_key = 1;
  std::string key = "inserted-style-sheet-" + std::to_string(next_key++);
  sheets_.push_back({key, std::string(css), origin});
  return key;
}

void InsertedStyleSheets::Remove(std::string_view key, StyleSheetOrigin origin) {
  std::erase_if(sheets_, [&](const InsertedStyleSheet& sheet) { return sheet.key == key && sheet.origin == origin; });
}

}  // namespace web
