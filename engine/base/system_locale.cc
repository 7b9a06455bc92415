#include "engine/base/system_locale.h"

#include <cstdlib>

namespace base {
namespace {

constexpr char kDefaultLanguageTag[] = "en-US";

}  // namespace

std::string LanguageTagFromPosixLocale(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return kDefaultLanguageTag;
  std::string tag(locale);
  for (char& character : tag) {
    if (character == '_') character = '-';
  }
  return tag;
}

std::string GetSystemLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LanguageTagFromPosixLocale(value);
  }
  return kDefaultLanguageTag;
}

}  // namespace base
