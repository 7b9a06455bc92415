#pragma once

// Style sheets inserted into a frame's document from outside the page (the runtime's scripts), kept with the
// key the engine made for each and their cascade origin. They go with the document.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web {

enum class StyleSheetOrigin { kAuthor = 0, kUser = 1 };

struct InsertedStyleSheet {
  std::string key;
  std::string css;
  StyleSheetOrigin origin = StyleSheetOrigin::kAuthor;
};

class InsertedStyleSheets {
 public:
  // The new sheet's key, unique in the process.
  std::string Insert(std::string_view css, StyleSheetOrigin origin);
  // Removes the sheet with that key and origin; any other key is ignored.
  void Remove(std::string_view key, StyleSheetOrigin origin);
  void Clear() { sheets_.clear(); }
  const std::vector<InsertedStyleSheet>& sheets() const { return sheets_; }

 private:
  std::vector<InsertedStyleSheet> sheets_;
};

}  // namespace web
