/*
 * Works out the user's languages from the POSIX locale environment variables. Both public getters
 * pass the names they find through LanguageTagFromPosixLocale, and the list ends with the result
 * of GetSystemLocale, so it is never empty.
 */
#include "engine/base/system_locale.h"

#include <algorithm>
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
    // The first non-empty variable decides even when it names no language: LC_ALL=C gives "en-US"
    // whatever LANG holds.
    if (value && *value) return LanguageTagFromPosixLocale(value);
  }
  return kDefaultLanguageTag;
}

std::vector<std::string> GetPreferredLanguages() {
  std::vector<std::string> languages;
  auto add = [&languages](std::string tag) {
    if (std::find(languages.begin(), languages.end(), tag) == languages.end()) languages.push_back(std::move(tag));
  };
  const char* language_list = std::getenv("LANGUAGE");
  std::string_view rest = language_list ? language_list : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    std::string_view name = entry.substr(0, entry.find_first_of(".@"));
    // Skipped before the conversion, which would turn such an entry into "en-US" and put a
    // language in the list that the user did not ask for.
    if (name.empty() || name == "C" || name == "POSIX") continue;
    add(LanguageTagFromPosixLocale(entry));
  }
  add(GetSystemLocale());
  return languages;
}

}  // namespace base
