/*
 * Reduces the engine's text direction for a locale to a boolean, where every direction but
 * right-to-left gives false.
 */
#include "src/runtime/app_locale_direction.h"

#include "engine/base/strings/text_direction.h"

namespace runtime {

bool IsAppLocaleRightToLeft(std::string_view locale) {
  return base::i18n::GetTextDirectionForLocale(locale) == base::i18n::TextDirection::kRightToLeft;
}

}  // namespace runtime
