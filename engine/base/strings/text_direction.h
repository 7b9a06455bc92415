#pragma once

// The direction in which a locale's language is written.

#include <string_view>

namespace base::i18n {

enum class TextDirection { kLeftToRight, kRightToLeft };

// The direction of `locale`'s language: a language tag ("ar", "fa-IR", "he_IL"), compared by its language
// subtag without regard to case. Unknown and empty locales are left to right.
TextDirection GetTextDirectionForLocale(std::string_view locale);

}  // namespace base::i18n
