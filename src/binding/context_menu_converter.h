#pragma once

// The context-menu record as the one dictionary a page's context-menu event carries, and the menu source
// type both ways. Keys, in the order written:
//
//   frame (not enumerable: read on demand, null once the frame is gone), x, y, linkURL, linkText, pageURL,
//   frameURL, srcURL, mediaType, mediaFlags, hasImageContents, isEditable, editFlags, selectionText,
//   titleText, altText, suggestedFilename, misspelledWord, selectionRect, dictionarySuggestions,
//   spellcheckEnabled, frameCharset, referrerPolicy, formControlType, menuSourceType
//
// Enumerations are written as names (docs/api.md); a value the names do not cover gets the default name.
// The edit flags' canPaste is true only when pasting is allowed and the clipboard offers something.

#include <v8.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/content/common/context_menu_params.h"
#include "engine/ui/menu_source_type.h"
#include "src/binding/converter.h"
#include "src/binding/lookup_enum_by_name.h"

namespace binding {

extern const std::array<EnumNameEntry, 11> MenuSourceTypeNames;
inline constexpr std::string_view kNoFormControlName = "none";

std::string_view MediaTypeName(content::ContextMenuMediaType type);
// kNoFormControlName for none and for a value past the last kind.
std::string_view FormControlTypeName(std::optional<int32_t> type);

// The two flag objects of the dictionary.
struct ContextMenuEditFlags {
  int32_t bits = 0;
};
struct ContextMenuMediaFlags {
  int32_t bits = 0;
};

template <>
struct Converter<ContextMenuEditFlags> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, ContextMenuEditFlags flags);
};

template <>
struct Converter<ContextMenuMediaFlags> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, ContextMenuMediaFlags flags);
};

template <>
struct Converter<content::ContextMenuParams> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const content::ContextMenuParams& params);
};

template <>
struct Converter<ui::MenuSourceType> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, ui::MenuSourceType type);
  // An exact name (letter case counts).
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ui::MenuSourceType* out);
};

}  // namespace binding
