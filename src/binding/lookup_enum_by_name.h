#pragma once

// Enumerations cross the script boundary as names. A script name is read into a value through a table
// sorted by name:
//
//   constexpr std::array<binding::EnumNameEntry, 3> kMouseButtons{{
//       binding::EnumName("left", 0), binding::EnumName("middle", 1), binding::EnumName("right", 2)}};
//   static_assert(binding::IsSortedByName(kMouseButtons));
//
//   MouseButton button = MouseButton::kLeft;
//   if (!binding::LookupEnumByName(isolate, value, kMouseButtons, &button, binding::LowerCaseAscii()))
//     return false;  // `button` is unchanged
//
// Names compare byte by byte, a name sorting before every longer name it begins. Only an exact match counts.

#include <v8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/logging.h"
#include "src/binding/converter.h"

namespace binding {

struct EnumNameEntry {
  const char* name;
  size_t length;
  int32_t value;

  constexpr std::string_view text() const { return std::string_view(name, length); }
};

template <size_t kSize>
constexpr EnumNameEntry EnumName(const char (&name)[kSize], int32_t value) {
  return EnumNameEntry{name, kSize - 1, value};
}

// std::string_view orders exactly as the lookup needs: bytes as unsigned values over the shorter length,
// then the shorter first.
template <size_t N>
constexpr bool IsSortedByName(const std::array<EnumNameEntry, N>& table) {
  for (size_t i = 1; i < N; ++i) {
    if (!(table[i - 1].text() < table[i].text())) return false;
  }
  return true;
}

// Text transforms, applied to the script's text in place before the search.
struct KeepText {
  void operator()(std::string&) const {}
};
struct LowerCaseAscii {
  void operator()(std::string& text) const {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
};

// The entry of `table` named exactly `text`, or null.
template <size_t N>
const EnumNameEntry* FindEnumEntry(const std::array<EnumNameEntry, N>& table, std::string_view text) {
  DCHECK(IsSortedByName(table)) << "enumeration names out of order";
  auto found = std::lower_bound(table.begin(), table.end(), text,
                                [](const EnumNameEntry& entry, std::string_view key) { return entry.text() < key; });
  if (found == table.end() || found->text() != text) return nullptr;
  return &*found;
}

// Stores the value named by the script string `value` in `*out`. False, with `*out` unchanged, when the
// value is not a string or the (transformed) text is not a name in `table`.
template <size_t N, typename Out, typename Transform = KeepText>
bool LookupEnumByName(v8::Isolate* isolate, v8::Local<v8::Value> value, const std::array<EnumNameEntry, N>& table,
                      Out* out, Transform transform = {}) {
  std::string text;
  if (!Converter<std::string>::FromScript(isolate, value, &text)) return false;
  transform(text);
  const EnumNameEntry* found = FindEnumEntry(table, text);
  if (!found) return false;
  *out = static_cast<Out>(found->value);
  return true;
}

}  // namespace binding
